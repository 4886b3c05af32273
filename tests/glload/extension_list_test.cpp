// Extension lists and extension flags, with a scripted driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glload/extension_list.h"
#include "glload/gl_loader.h"
#include "glload/gl_sets.h"
#include "tests/glload/fake_gl_driver.h"

namespace {

// Copies each string, so the result outlives the list it came from. The first count pointers must
// all be non-null, because each one is turned into a std::string.
std::vector<std::string> Names(int count, char** list) {
    return std::vector<std::string>(list, list + count);
}

// Takes a list, copies its names and frees it.
std::vector<std::string> TakeGLList(int* count) {
    // The call fills in *count, so it is read only afterwards. The names are copied before the
    // list is freed, and the caller can still compare *count with the number of names.
    char** list = GetGLExtensionList(count);
    std::vector<std::string> names = Names(*count, list);
    FreeExtensionList(*count, list);
    return names;
}

// Looks a name up in the GL table, then in the WGL one, and returns the address of the loader's
// own flag, so a dereference reads its value at that moment. The result is null for a name in
// neither table; tests that dereference it directly must pass a tracked name.
const bool* FlagOf(const char* name) {
    // Both pairs must have the same type for this list to compile, so the two tables have to share
    // one element type.
    for (auto table : {std::make_pair(kGLExtensionSets, kGLExtensionSetCount),
                       std::make_pair(kWGLExtensionSets, kWGLExtensionSetCount)}) {
        for (int i = 0; i < table.second; ++i) {
            if (std::string(table.first[i].name) == name) {
                return table.first[i].flag;
            }
        }
    }
    return nullptr;
}

}  // namespace

// Whole-string lists: names separated by spaces; runs of spaces and leading
// or trailing spaces give no empty names.
TEST(SplitExtensionString, SplitsAtRunsOfSpaces) {
    const struct {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"GL_A GL_B ", {"GL_A", "GL_B"}},
        {"GL_A  GL_B", {"GL_A", "GL_B"}},
        {" GL_A GL_B", {"GL_A", "GL_B"}},
        {"GL_A", {"GL_A"}},
        {"  GL_A   GL_B  GL_C   ", {"GL_A", "GL_B", "GL_C"}},
        {"", {}},
        {"   ", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(c.names, SplitExtensionString(c.text));
    }
}

// Runs once with a string and once without. The indexed list holds a decoy, GL_X, so a wrong use
// of the indexed query would show both in names and in the call counter.
TEST(ReadGLExtensionEntries, BelowVersion3ReadsTheWholeString) {
    for (const char* text : {"GL_A  GL_B ", static_cast<const char*>(nullptr)}) {
        CFakeGLDriver driver;
        if (text != nullptr) {
            // In the null case the field stays unset, which the fake answers with a null pointer.
            driver.extensions = text;
        }
        driver.indexedExtensions = {"GL_X"};
        LoadGLVersion(2, 1);
        const SGLExtensionEntries entries = ReadGLExtensionEntries();
        EXPECT_FALSE(entries.indexed);
        // The string comes back unsplit: the double space and the trailing space of the first case
        // must still be there.
        EXPECT_EQ(text == nullptr, entries.whole == nullptr);
        if (text != nullptr && entries.whole != nullptr) {
            EXPECT_STREQ(text, entries.whole);
        }
        EXPECT_TRUE(entries.names.empty());
        EXPECT_EQ(0, driver.getStringiCalls);
    }
}

TEST(ReadGLExtensionEntries, Version3UsesTheIndexedQueryInDriverOrder) {
    CFakeGLDriver driver;
    // The whole string is the decoy here. The indexed names are deliberately not in alphabetical
    // order, so sorting them would fail the comparison below.
    driver.extensions = "GL_WHOLE_STRING";
    driver.indexedExtensions = {"GL_Z", "GL_A", "GL_M"};
    LoadGLVersion(3, 0);
    const SGLExtensionEntries entries = ReadGLExtensionEntries();
    EXPECT_TRUE(entries.indexed);
    EXPECT_EQ(3, entries.driverCount);
    // The entries are C strings; copying them into std::string compares their text and not their
    // addresses.
    EXPECT_EQ(std::vector<std::string>({"GL_Z", "GL_A", "GL_M"}),
              std::vector<std::string>(entries.names.begin(), entries.names.end()));
    EXPECT_EQ(nullptr, entries.whole);
    EXPECT_EQ(3, driver.getStringiCalls);
}

// Indexes the driver has no name for read as null, one entry per index.
TEST(ReadGLExtensionEntries, IndexesPastTheDriversNamesAreNull) {
    CFakeGLDriver driver;
    driver.indexedExtensions = {"GL_A", "GL_B"};
    // The driver claims 4 names but holds 2, so the fake answers null for indexes 2 and 3. The
    // entries keep those nulls, and a user of names has to check each one.
    driver.numExtensions = 4;
    LoadGLVersion(3, 3);
    const SGLExtensionEntries entries = ReadGLExtensionEntries();
    EXPECT_EQ(4, entries.driverCount);
    // An assertion that stops the test, because the lines below index up to entry 3.
    ASSERT_EQ(4u, entries.names.size());
    EXPECT_STREQ("GL_B", entries.names[1]);
    EXPECT_EQ(nullptr, entries.names[2]);
    EXPECT_EQ(nullptr, entries.names[3]);
}

// The reported count is passed on unchanged, even when it is -100, while names stays empty. Code
// that sizes anything by driverCount therefore has to allow for negative values.
TEST(ReadGLExtensionEntries, IndexedCountOfZeroOrLessAsksForNoName) {
    for (int reported : {0, -1, -100}) {
        SCOPED_TRACE(reported);
        CFakeGLDriver driver;
        driver.indexedExtensions = {"GL_A"};
        driver.numExtensions = reported;
        LoadGLVersion(3, 0);
        const SGLExtensionEntries entries = ReadGLExtensionEntries();
        EXPECT_TRUE(entries.indexed);
        EXPECT_EQ(reported, entries.driverCount);
        EXPECT_TRUE(entries.names.empty());
        EXPECT_EQ(0, driver.getStringiCalls);
    }
}

// has_GL_VERSION_3_0 without glGetStringi: the whole string still answers.
TEST(ReadGLExtensionEntries, Version3WithoutGetStringiFallsBackToTheWholeString) {
    CFakeGLDriver driver;
    // Must be set before LoadGLVersion, which is where the entry point is looked up. The version
    // flag and the slot can then disagree: 3.0 is present, yet the slot is null.
    driver.hasGetStringi = false;
    driver.extensions = "GL_A GL_B";
    driver.indexedExtensions = {"GL_X"};
    LoadGLVersion(3, 0);
    // These two assertions establish the situation under test; without them the fallback checks
    // could pass for another reason.
    ASSERT_TRUE(has_GL_VERSION_3_0);
    ASSERT_EQ(nullptr, pfn_glGetStringi);
    const SGLExtensionEntries entries = ReadGLExtensionEntries();
    EXPECT_FALSE(entries.indexed);
    EXPECT_STREQ("GL_A GL_B", entries.whole);
    EXPECT_EQ(0, driver.getStringiCalls);
}

// The loader's list: the whole string split, or the indexed names the
// driver gives, with the count matching the list.
TEST(GLExtensionList, LoaderListKeepsOnlyTheNamesTheDriverGives) {
    // Major version 2 selects the whole string and 3 the indexed names. Unlike
    // ReadGLExtensionEntries, the list drops nulls: with 4 claimed and 2 given, both the list and
    // its count come to 2.
    const struct {
        const char* what;
        int major;
        const char* whole;
        std::vector<std::string> indexed;
        int numExtensions;
        std::vector<std::string> names;
    } cases[] = {
        {"whole string", 2, "  GL_A   GL_B  ", {}, 0, {"GL_A", "GL_B"}},
        {"no string", 2, nullptr, {}, 0, {}},
        {"indexed", 3, "GL_W", {"GL_Z", "GL_A"}, 2, {"GL_Z", "GL_A"}},
        // A driver that claims more names than it gives.
        {"indexed, null names left out", 3, "GL_W", {"GL_A", "GL_B"}, 4, {"GL_A", "GL_B"}},
        {"indexed, negative count", 3, "GL_W", {"GL_A"}, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeGLDriver driver;
        if (c.whole != nullptr) {
            driver.extensions = c.whole;
        }
        driver.indexedExtensions = c.indexed;
        // Assigning an int sets the optional, so the fake reports exactly this number, 0 included,
        // and not the size of the indexed list.
        driver.numExtensions = c.numExtensions;
        LoadGLVersion(c.major, 0);
        // Starts at -1, which no case expects, so an expected count of 0 proves that the loader
        // wrote it.
        int count = -1;
        EXPECT_EQ(c.names, TakeGLList(&count));
        EXPECT_EQ(static_cast<int>(c.names.size()), count);
    }
}

TEST(WGLExtensionList, NoEntryPointGivesNoListAndLeavesCount) {
    CFakeGLDriver driver;
    driver.hasExtensionsProc = false;
    // A string is supplied, so the null result can only come from the absent entry point. The 77
    // is a marker that shows whether count was written.
    driver.platformExtensions = "WGL_ARB_pixel_format";
    int count = 77;
    EXPECT_EQ(nullptr, GetWGLExtensionList(&count));
    EXPECT_EQ(77, count);
    EXPECT_EQ(nullptr, pfn_wglGetExtensionsStringARB);
}

// No load runs first: the constructor cleared the slots, so the filled slot checked at the end
// comes from GetWGLExtensionList itself. The fake answers null for any device but its own, so
// getting names also proves that the current device was passed. Names are not filtered by their
// WGL or GLX prefix.
TEST(WGLExtensionList, SplitsTheStringOfTheCurrentDevice) {
    CFakeGLDriver driver;
    driver.platformExtensions = " WGL_ARB_pixel_format  GLX_ARB_create_context ";
    int count = 0;
    char** list = GetWGLExtensionList(&count);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(std::vector<std::string>({"WGL_ARB_pixel_format", "GLX_ARB_create_context"}),
              Names(count, list));
    FreeExtensionList(count, list);
    EXPECT_NE(nullptr, pfn_wglGetExtensionsStringARB);
}

// Here the entry point exists but its string is null. That gives a non-null list with count 0,
// which still has to be freed, in contrast to the null list and untouched count of a missing entry
// point.
TEST(WGLExtensionList, NullStringGivesEmptyList) {
    CFakeGLDriver driver;
    int count = 5;
    char** list = GetWGLExtensionList(&count);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(0, count);
    FreeExtensionList(count, list);
}

namespace {

// One HasExtension call with its expected answer. The list needs at least one name even when count
// is 0 or less, since the trace message reads list[0].
struct CHasCase {
    std::vector<const char*> list;
    int count;  // may be below the list's size, or negative
    const char* name;
    bool found;
};

// Whole names only, byte for byte, among the first `count`.
const CHasCase kHasCases[] = {
    {{"GL_ARB_vertex_shader"}, 1, "GL_ARB_vertex_shader", true},
    {{"GL_A", "GL_ARB_vertex_shader", "GL_B"}, 3, "GL_ARB_vertex_shader", true},
    {{"GL_ARB_vertex_shader_tessellator"}, 1, "GL_ARB_vertex_shader", false},  // prefix
    {{"XGL_ARB_vertex_shader"}, 1, "GL_ARB_vertex_shader", false},             // suffix
    {{"gl_arb_vertex_shader"}, 1, "GL_ARB_vertex_shader", false},              // case
    {{"GL_ARB_vertex"}, 1, "GL_ARB_vertex_shader", false},                     // longer name
    {{"GL_A", "GL_ARB_vertex_shader"}, 1, "GL_ARB_vertex_shader", false},      // past count
    {{"GL_ARB_vertex_shader"}, 0, "GL_ARB_vertex_shader", false},
    {{"GL_ARB_vertex_shader"}, -1, "GL_ARB_vertex_shader", false},
};

}  // namespace

TEST(HasExtension, MatchesWholeNamesOnly) {
    for (const CHasCase& c : kHasCases) {
        SCOPED_TRACE(std::string(c.list[0]) + " count " + std::to_string(c.count));
        // With count 0 or -1 the search must end before the first name, although the list holds a
        // match there.
        EXPECT_EQ(c.found, HasExtension(c.count, c.list.data(), c.name));
    }
}

// Flags are set for exactly the tracked names present; each found extension
// loads its entry points (in table order), one without entry points only
// sets its flag.
TEST(LoadGLExtensions, SetsFlagsAndLoadsEntryPointsOfNamesPresent) {
    CFakeGLDriver driver;
    driver.version = "1.1";
    driver.extensions =
        "GL_ARB_sync GL_ARB_fragment_shader GL_UNKNOWN_thing GL_EXT_framebuffer_blit "
        "GL_ARB_vertex_shader_extra gl_arb_vertex_buffer_object";
    // Keeps the window-system load out of driver.lookups, so the exact comparison below sees only
    // what the GL extensions asked for.
    driver.hasExtensionsProc = false;
    InitGLLoader();
    const std::vector<std::string> present = {"GL_EXT_framebuffer_blit", "GL_ARB_fragment_shader",
                                              "GL_ARB_sync"};
    // Walks the whole table and not just the present names, so a flag set by mistake fails as well
    // as one left unset.
    for (int i = 0; i < kGLExtensionSetCount; ++i) {
        bool expected = false;
        for (const std::string& name : present) {
            expected = expected || name == kGLExtensionSets[i].name;
        }
        EXPECT_EQ(expected, *kGLExtensionSets[i].flag) << kGLExtensionSets[i].name;
    }
    EXPECT_FALSE(has_GL_ARB_vertex_shader);         // only as a prefix
    EXPECT_FALSE(has_GL_ARB_vertex_buffer_object);  // only in lower case
    // The string names GL_ARB_sync before GL_EXT_framebuffer_blit, yet the blit lookup comes
    // first: the table sets the order. GL_ARB_fragment_shader sets its flag but adds no lookup.
    EXPECT_EQ(std::vector<std::string>({"glBlitFramebufferEXT", "glFenceSync", "glIsSync",
                                        "glDeleteSync", "glClientWaitSync", "glWaitSync",
                                        "glGetInteger64v", "glGetSynciv"}),
              driver.lookups);
    EXPECT_NE(nullptr, pfn_glFenceSync);
    EXPECT_EQ(nullptr, pfn_glBindBufferARB);
}

TEST(LoadGLExtensions, EmptyListSetsNoFlag) {
    CFakeGLDriver driver;
    // With a count of 0 the list pointer may be null, so it must not be read.
    LoadGLExtensions(0, nullptr);
    for (int i = 0; i < kGLExtensionSetCount; ++i) {
        EXPECT_FALSE(*kGLExtensionSets[i].flag) << kGLExtensionSets[i].name;
    }
    EXPECT_TRUE(driver.lookups.empty());
}

TEST(LoadWGLExtensions, SetsFlagsFromTheWindowSystemList) {
    CFakeGLDriver driver;
    driver.version = "1.1";
    driver.platformExtensions = "WGL_EXT_swap_control WGL_ARB_multisample GLX_EXT_visual_info";
    InitGLLoader();
    EXPECT_TRUE(*FlagOf("WGL_EXT_swap_control"));
    EXPECT_TRUE(*FlagOf("WGL_ARB_multisample"));
    EXPECT_FALSE(*FlagOf("WGL_ARB_pixel_format"));
    // WGL_ARB_multisample sets its flag without a lookup. The extension-string function does not
    // appear either, because it is obtained through the binding's extensions proc and not by name.
    EXPECT_EQ(std::vector<std::string>({"wglSwapIntervalEXT", "wglGetSwapIntervalEXT"}),
              driver.lookups);
    EXPECT_NE(nullptr, pfn_wglSwapIntervalEXT);
}

// A driver without the extension-string entry point leaves the window-system
// flags as an earlier run left them.
TEST(LoadWGLExtensions, NoEntryPointKeepsEarlierFlags) {
    CFakeGLDriver driver;
    driver.platformExtensions = "WGL_ARB_pixel_format";
    InitGLLoader();
    ASSERT_TRUE(has_WGL_ARB_pixel_format);
    // The same driver object is used for both runs, since constructing another would reset the
    // flags. The second run clears the extension-string slot but leaves the flag set by the first.
    driver.hasExtensionsProc = false;
    InitGLLoader();
    EXPECT_TRUE(has_WGL_ARB_pixel_format);
    EXPECT_EQ(nullptr, pfn_wglGetExtensionsStringARB);
}
