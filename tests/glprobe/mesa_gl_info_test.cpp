// The GL information of a real driver (Mesa's llvmpipe under Xvfb) against
// glxinfo under the same settings.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "glload/gl_loader.h"
#include "glprobe/gl_info.h"
#include "tests/glload/glx_test_context.h"
#include "tests/glload/mesa_child.h"
#include "tests/support/test_name.h"

namespace {

struct CInfoCase {
    CMesaSetting setting;
    bool indexed;  // a 3.0 context: the report's list is joined by single spaces
};

const CInfoCase kInfoCases[] = {
    {{"default", nullptr, nullptr}, true},
    {{"2.1", "2.1", nullptr}, false},
    {{"1.4 without framebuffers", "1.4", "-GL_EXT_framebuffer_object -GL_EXT_framebuffer_blit"},
     false},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CInfoCase; failures then show the label.
void PrintTo(const CInfoCase& c, std::ostream* out) {
    *out << c.setting.label;
}

// Results go back to the test as named text, which is why the counts become strings. If no context
// can be made, only "error" is filled, and the test checks that field before the others.
CChildFields ReadInfoInChild() {
    CChildFields fields;
    CGLXTestContext context;
    if (!context.Create()) {
        fields["error"] = context.Error();
        return fields;
    }
    // The loader and the probe query the current context, so both must come after Create.
    InitGLLoader();
    CGLInfo info = ReadGLInfo();
    fields["vendor"] = info.vendor;
    fields["renderer"] = info.renderer;
    fields["version"] = info.version;
    fields["glReport"] = info.glExtensionsForReport;
    fields["glCount"] = std::to_string(info.glExtensionCount);
    fields["platformReport"] = info.platformExtensionsForReport;
    fields["platformCount"] = std::to_string(info.platformExtensionCount);
    fields["platformName"] = info.platformName;
    fields["log"] = FormatGLInfoLog(info);
    // Asked of GL directly in the same context, so that the report can be compared byte for byte,
    // trailing space included. Only the cases without the indexed list use it.
    const GLubyte* whole = glGetString(GL_EXTENSIONS);
    fields["wholeString"] = whole != nullptr ? reinterpret_cast<const char*>(whole) : "";
    return fields;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // The line feed at the end adds no empty line: "a\nb\n" gives two lines, not three.
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Reads a section's names: lines indented by two tabs from `*at` on.
std::vector<std::string> SectionNames(const std::vector<std::string>& lines, size_t* at) {
    std::vector<std::string> names;
    // Stops at the first line without two tabs, such as the next heading with its single tab, and
    // leaves *at there for the caller. A line shorter than two characters compares unequal and
    // ends the section as well.
    for (; *at < lines.size() && lines[*at].compare(0, 2, "\t\t") == 0; ++*at) {
        names.push_back(lines[*at].substr(2));
    }
    return names;
}

class MesaGLInfoTest : public ::testing::TestWithParam<CInfoCase> {};

}  // namespace

// Runs glxinfo and the probe separately under one setting, then compares values, lists and the log
// layout.
TEST_P(MesaGLInfoTest, ValuesListsAndLogMatchGlxinfo) {
    const CInfoCase& c = GetParam();
    CGlxinfoReport glxinfo = RunGlxinfo(c.setting);
    ASSERT_TRUE(glxinfo.ok) << "glxinfo failed";
    CChildFields fields;
    std::string error;
    ASSERT_TRUE(RunInMesaChild(c.setting, ReadInfoInChild, &fields, &error)) << error;
    // A successful child never sets this field, so it reads as empty.
    ASSERT_EQ("", fields["error"]);

    EXPECT_EQ(glxinfo.vendor, fields["vendor"]);
    EXPECT_EQ(glxinfo.renderer, fields["renderer"]);
    EXPECT_EQ(glxinfo.version, fields["version"]);
    EXPECT_EQ("GLX", fields["platformName"]);

    EXPECT_EQ(std::to_string(glxinfo.glExtensions.size()), fields["glCount"]);
    // Sorted on both sides because the two programs may list the names in different orders.
    EXPECT_EQ(Sorted(glxinfo.glExtensions), Sorted(SplitNames(fields["glReport"])));
    if (c.indexed) {
        // Splitting and rejoining changes any other spacing: "GL_A  GL_B " would come back as
        // "GL_A GL_B" and fail.
        EXPECT_EQ(JoinNames(SplitNames(fields["glReport"])), fields["glReport"])
            << "the indexed list is joined by single spaces";
    } else {
        EXPECT_EQ(fields["wholeString"], fields["glReport"]) << "the driver's own string";
    }
    EXPECT_EQ(std::to_string(glxinfo.glxExtensions.size()), fields["platformCount"]);
    EXPECT_EQ(Sorted(glxinfo.glxExtensions), Sorted(SplitNames(fields["platformReport"])));

    // The log section: three value lines, then each list under its heading,
    // one name per line, in the report's order.
    std::vector<std::string> lines = Lines(fields["log"]);
    // Must stop the test, since the fixed indexes below would read past the end of a shorter log.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ("GL Info:", lines[0]);
    EXPECT_EQ("\tVendor: " + glxinfo.vendor, lines[1]);
    EXPECT_EQ("\tRenderer: " + glxinfo.renderer, lines[2]);
    EXPECT_EQ("\tVersion: " + glxinfo.version, lines[3]);
    EXPECT_EQ("\tExtensions(" + std::to_string(glxinfo.glExtensions.size()) + "): ", lines[4]);
    size_t at = 5;
    EXPECT_EQ(SplitNames(fields["glReport"]), SectionNames(lines, &at));
    // Guards lines[at] below, in case the log ends after the GL names.
    ASSERT_LT(at, lines.size());
    EXPECT_EQ("\tGLX Extensions(" + std::to_string(glxinfo.glxExtensions.size()) + "): ",
              lines[at]);
    ++at;
    EXPECT_EQ(SplitNames(fields["platformReport"]), SectionNames(lines, &at));
    EXPECT_EQ(lines.size(), at) << "nothing follows the GLX section";
    // Checked on the raw text, because Lines drops the final line feed.
    EXPECT_EQ('\n', fields["log"].back());
}

INSTANTIATE_TEST_SUITE_P(Llvmpipe, MesaGLInfoTest, ::testing::ValuesIn(kInfoCases),
                         [](const ::testing::TestParamInfo<CInfoCase>& info) {
                             // Test names allow only letters, digits and underscores, while labels
                             // such as "2.1" contain dots and spaces.
                             return TestNameOf(info.param.setting.label);
                         });
