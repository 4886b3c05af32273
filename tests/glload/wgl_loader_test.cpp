// The loader on the real WGL driver: Mesa's llvmpipe through Wine on Xvfb.
// The reference is what the same context reports through GL and WGL when
// asked directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glload/gl_loader.h"
#include "glload/gl_sets.h"
#include "glload/gl_version.h"
#include "platform/gl_binding.h"
#include "tests/glload/wgl_test_context.h"

namespace {

// Copies the names into strings, so the result stays usable after FreeExtensionList has released
// the list. A count of 0 never reads the list and gives an empty vector.
std::vector<std::string> ListNames(int count, char** list) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(list[i]);
    }
    return names;
}

// Compares whole names, so a name that is only the beginning of a longer offered one does not
// count as found.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Each set's flag is set exactly when the context offers the extension.
void ExpectExtensionFlags(const CGLEntryPointSet* sets, int setCount,
                          const std::vector<std::string>& offered) {
    for (int i = 0; i < setCount; ++i) {
        EXPECT_EQ(Contains(offered, sets[i].name), *sets[i].flag) << sets[i].name;
    }
}

// The loader's flags and slots are globals that outlive a test, and a later InitGLLoader does not
// clear flags set earlier. The fixture therefore resets them on both sides of each test.
class WGLLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGLLoaderState();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
        // current context; the message carries the step that failed.
        ASSERT_TRUE(context.Create()) << context.Error();
    }
    void TearDown() override { ResetGLLoaderState(); }

    CWGLTestContext context;
};

TEST_F(WGLLoaderTest, FlagsAndListsAreThoseTheContextReports) {
    InitGLLoader();
    EXPECT_STREQ("WGL", GetGLDriver().name);

    const std::string version = CWGLTestContext::GLString(GL_VERSION);
    int major = 0;
    int minor = 0;
    ASSERT_TRUE(ParseGLVersion(version.c_str(), &major, &minor)) << version;
    for (int i = 0; i < kGLVersionSetCount; ++i) {
        const CGLEntryPointSet& set = kGLVersionSets[i];
        // A higher major applies whatever its minor is. On a 3.1 context the 2.1 set applies
        // because 3 > 2, while the 3.2 set does not, as the majors are equal and 1 < 2.
        const bool applies = major > set.major || (major == set.major && minor >= set.minor);
        EXPECT_EQ(applies, *set.flag) << set.name << " on " << version;
    }

    const std::vector<std::string> glExtensions = CWGLTestContext::GLExtensions();
    ASSERT_FALSE(glExtensions.empty());
    int count = 0;
    char** list = GetGLExtensionList(&count);
    // Vector equality also checks order and duplicates, so the loader has to list the names just
    // as the context does. The comparison must come before the list is freed.
    EXPECT_EQ(glExtensions, ListNames(count, list));
    FreeExtensionList(count, list);
    ExpectExtensionFlags(kGLExtensionSets, kGLExtensionSetCount, glExtensions);

    const std::vector<std::string> wglExtensions = context.PlatformExtensionNames();
    // These two checks are fatal because the WGL list below is read through this extension;
    // without it the comparison would say nothing about the loader.
    ASSERT_TRUE(Contains(wglExtensions, "WGL_ARB_extensions_string"));
    ASSERT_NE(nullptr, pfn_wglGetExtensionsStringARB);
    count = 0;
    list = GetWGLExtensionList(&count);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(wglExtensions, ListNames(count, list));
    FreeExtensionList(count, list);
    ExpectExtensionFlags(kWGLExtensionSets, kWGLExtensionSetCount, wglExtensions);
}

TEST_F(WGLLoaderTest, EntryPointsOfTheContextAreFoundAndUnknownNamesAreNull) {
    const CGLDriver& driver = GetGLDriver();
    EXPECT_NE(nullptr, driver.getProcAddress("glGetStringi"));
    EXPECT_NE(nullptr, driver.getProcAddress("wglGetExtensionsStringARB"));
    EXPECT_EQ(nullptr, driver.getProcAddress("glNoSuchFunctionGLOAMTEST"));
    EXPECT_EQ(nullptr, driver.getProcAddress(""));
}

// Without a current context WGL offers neither strings nor entry points;
// the loader then sets no flag and builds no WGL list.
TEST(WGLLoaderWithoutContextTest, NothingIsLoaded) {
    // This test has no fixture, so it clears by itself whatever an earlier test in the same
    // process has loaded.
    ResetGLLoaderState();
    InitGLLoader();
    for (int i = 0; i < kGLVersionSetCount; ++i) {
        EXPECT_FALSE(*kGLVersionSets[i].flag) << kGLVersionSets[i].name;
    }
    EXPECT_EQ(nullptr, pfn_wglGetExtensionsStringARB);
    // The -1 is a marker: finding it unchanged afterwards shows that a null list leaves the
    // caller's count alone.
    int count = -1;
    EXPECT_EQ(nullptr, GetWGLExtensionList(&count));
    EXPECT_EQ(-1, count);
    ResetGLLoaderState();
}

}  // namespace
