// ListExtensions and the GL information section, with a scripted driver.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "glload/gl_loader.h"
#include "glprobe/gl_info.h"
#include "tests/glload/fake_gl_driver.h"

namespace {

constexpr const char kLog[] = "\n\t\t";
constexpr const char kReport[] = " ";

struct CListCase {
    const char* label;
    const char* version;               // GL_VERSION; 3.0 selects the indexed query
    std::optional<std::string> whole;  // GL_EXTENSIONS
    std::vector<std::string> indexed;  // glGetStringi's names
    const char* separator;
    std::string expected;
    int expectedCount;
};

// The GL list in its two forms: the log's (names joined by "\n\t\t") and the
// report's (the driver's own string for older contexts, single spaces from
// the indexed query). Which query runs and how the whole string splits:
// tests/glload/extension_list_test.cpp.
const CListCase kGLListCases[] = {
    {"trailing space, report", "2.1", "GL_A GL_B ", {}, kReport, "GL_A GL_B ", 2},
    {"double space, log", "2.1", "GL_A  GL_B", {}, kLog, "GL_A\n\t\tGL_B", 2},
    {"double space, report", "2.1", "GL_A  GL_B", {}, kReport, "GL_A  GL_B", 2},
    {"null, report", "2.1", std::nullopt, {}, kReport, "", 0},
    {"not UTF-8, log", "2.1", "GL_A GL_\xFF", {}, kLog, "", 0},
    {"indexed, log", "3.0", "GL_A  GL_B ", {"GL_A", "GL_B"}, kLog, "GL_A\n\t\tGL_B", 2},
    {"indexed, report", "4.5", "GL_A  GL_B ", {"GL_A", "GL_B"}, kReport, "GL_A GL_B", 2},
    {"indexed, none", "3.0", "GL_A", {}, kLog, "", 0},
    // An undecodable or missing name is an empty entry; the count is the
    // driver's GL_NUM_EXTENSIONS.
    {"indexed, name not UTF-8",
     "3.0",
     "",
     {"GL_A", "GL_\xC0\xAF", "GL_C"},
     kReport,
     "GL_A  GL_C",
     3},
};

}  // namespace

TEST(ListExtensions, GLListInBothForms) {
    for (const CListCase& c : kGLListCases) {
        SCOPED_TRACE(c.label);
        CFakeGLDriver driver;
        driver.version = c.version;
        driver.extensions = c.whole;
        driver.indexedExtensions = c.indexed;
        InitGLLoader();
        int32_t count = -1;
        EXPECT_EQ(c.expected, ListExtensions(count, c.separator, false));
        EXPECT_EQ(c.expectedCount, count);
    }
}

// The probe shows the driver's own count, negative included, and an entry
// for every index, empty where the driver gives no name.
TEST(ListExtensions, IndexedListKeepsTheDriversCount) {
    CFakeGLDriver driver;
    driver.version = "3.0";
    driver.indexedExtensions = {"GL_A"};
    InitGLLoader();
    const struct {
        int reported;
        const char* list;
    } cases[] = {{0, ""}, {-1, ""}, {3, "GL_A\n\t\t\n\t\t"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        driver.numExtensions = c.reported;
        int32_t count = 0;
        EXPECT_EQ(c.list, ListExtensions(count, kLog, false));
        EXPECT_EQ(c.reported, count);
    }
}

TEST(ListExtensions, PlatformListIsAlwaysTheWholeString) {
    CFakeGLDriver driver;
    driver.version = "4.5";
    driver.indexedExtensions = {"GL_A"};
    driver.platformExtensions = "GLX_A  GLX_B ";
    InitGLLoader();
    int32_t count = -1;
    EXPECT_EQ("GLX_A  GLX_B ", ListExtensions(count, kReport, true));
    EXPECT_EQ(2, count);
    count = -1;
    EXPECT_EQ("GLX_A\n\t\tGLX_B", ListExtensions(count, kLog, true));
    EXPECT_EQ(2, count);
}

TEST(ListExtensions, NoPlatformEntryPointGivesEmptyList) {
    CFakeGLDriver driver;
    driver.version = "2.1";
    driver.hasExtensionsProc = false;
    driver.platformExtensions = "GLX_A";
    InitGLLoader();
    int32_t count = -1;
    EXPECT_EQ("", ListExtensions(count, kReport, true));
    EXPECT_EQ(0, count);
    count = -1;
    EXPECT_EQ("", ListExtensions(count, kLog, true));
    EXPECT_EQ(0, count);
}

// The example of a driver with two GL extensions and one WGL extension:
// each value on its own tab-indented line, each name on a line indented by
// two tabs, each section closed by a line feed.
TEST(GLInfo, LogSectionOfTwoGLAndOneWGLExtension) {
    CFakeGLDriver driver;
    driver.table.name = "WGL";
    driver.vendor = "Harrowfield Graphics";
    driver.renderer = "HG 9000";
    driver.version = "2.1.2 HG 310.44";
    driver.extensions = "GL_ARB_vertex_shader GL_EXT_texture_array ";
    driver.platformExtensions = "WGL_ARB_pixel_format ";
    InitGLLoader();
    CGLInfo info = ReadGLInfo();
    EXPECT_EQ(
        "GL Info:\n"
        "\tVendor: Harrowfield Graphics\n"
        "\tRenderer: HG 9000\n"
        "\tVersion: 2.1.2 HG 310.44\n"
        "\tExtensions(2): \n"
        "\t\tGL_ARB_vertex_shader\n"
        "\t\tGL_EXT_texture_array\n"
        "\tWGL Extensions(1): \n"
        "\t\tWGL_ARB_pixel_format\n",
        FormatGLInfoLog(info));
    EXPECT_EQ("GL_ARB_vertex_shader GL_EXT_texture_array ", info.glExtensionsForReport);
    EXPECT_EQ("WGL_ARB_pixel_format ", info.platformExtensionsForReport);
    EXPECT_EQ("WGL", info.platformName);
}

// No context: every query answers null, so every value is empty and both
// counts are 0; the sections keep their shape.
TEST(GLInfo, NothingCurrentGivesEmptySections) {
    CFakeGLDriver driver;
    driver.hasExtensionsProc = false;
    InitGLLoader();
    CGLInfo info = ReadGLInfo();
    EXPECT_EQ("", info.vendor);
    EXPECT_EQ("", info.glExtensionsForReport);
    EXPECT_EQ("", info.platformExtensionsForReport);
    EXPECT_EQ(
        "GL Info:\n\tVendor: \n\tRenderer: \n\tVersion: \n"
        "\tExtensions(0): \n\t\t\n"
        "\tFAKE Extensions(0): \n\t\t\n",
        FormatGLInfoLog(info));
}

TEST(GLInfo, StringsThatAreNotUtf8BecomeEmpty) {
    CFakeGLDriver driver;
    driver.vendor = "Caf\xE9 Graphics";  // Latin-1
    driver.renderer = "Caf\xC3\xA9 3D";  // UTF-8
    driver.version = "3.3 \xC0\xAF";     // overlong
    InitGLLoader();
    CGLInfo info = ReadGLInfo();
    EXPECT_EQ("", info.vendor);
    EXPECT_EQ("Caf\xC3\xA9 3D", info.renderer);
    EXPECT_EQ("", info.version);
}
