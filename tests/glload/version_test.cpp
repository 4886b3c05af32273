// Reading the context version and loading the version sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glload/gl_loader.h"
#include "glload/gl_sets.h"
#include "glload/gl_version.h"
#include "tests/glload/fake_gl_driver.h"

namespace {

struct CVersionCase {
    const char* text;  // null plays a driver without a current context
    bool parsed;
    int major;
    int minor;
};

// Version strings as drivers report them (GL_VERSION: "<major>.<minor>"
// with an optional release and vendor text; ES contexts prefix "OpenGL ES ",
// ES 1.x ones "OpenGL ES-CM " or "OpenGL ES-CL ").
const CVersionCase kVersionCases[] = {
    {"1.1", true, 1, 1},
    {"1.4 Mesa 22.3.6", true, 1, 4},
    {"2.1.2 NVIDIA 310.44", true, 2, 1},
    {"3.0 Mesa 22.3.6", true, 3, 0},
    {"4.6.0 NVIDIA 535.54.03", true, 4, 6},
    {"4.5 (Compatibility Profile) Mesa 22.3.6", true, 4, 5},
    {"10.2", true, 10, 2},         // two-digit major
    {"4.10 vendor", true, 4, 10},  // two-digit minor
    {"OpenGL ES 3.2 Mesa 22.3.6", true, 3, 2},
    {"OpenGL ES-CM 1.1 Mesa 22.3.6", true, 1, 1},  // ES 1.x, Common profile
    {"OpenGL ES-CL 1.0", true, 1, 0},              // ES 1.x, Common-Lite profile
    {"3 ", true, 3, -1},  // a major without a minor counts below every minor
    {"3", true, 3, -1},
    {"3.", true, 3, -1},
    {"3.x", true, 3, -1},
    {"99999999999999999999.1", true, kMaxGLVersionComponent, 1},  // clamped, no overflow
    {nullptr, false, 0, 0},
    {"", false, 0, 0},
    {"Mesa 3.0", false, 0, 0},
    {".5", false, 0, 0},
    {"OpenGL ES", false, 0, 0},
    {"OpenGL ES-XX 1.1", false, 0, 0},  // no other profile
    {"OpenGL ES-CM", false, 0, 0},
};

}  // namespace

TEST(GLVersion, ParsesDigitsDotDigits) {
    for (const CVersionCase& c : kVersionCases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        int major = -7;
        int minor = -7;
        EXPECT_EQ(c.parsed, ParseGLVersion(c.text, &major, &minor));
        if (c.parsed) {
            EXPECT_EQ(c.major, major);
            EXPECT_EQ(c.minor, minor);
        } else {
            EXPECT_EQ(-7, major);  // untouched
            EXPECT_EQ(-7, minor);
        }
    }
}

namespace {

struct CFlagCase {
    const char* version;
    int setsApplying;  // the sets are in version order: this many from the front
};

// The version table: 1.2 and its imaging set (2), 1.3 (4), 1.4 (6), 1.5 (8),
// 2.0 (10), 2.1 (11), 3.0 (12), 3.1 (13), 3.2 (14), 3.3 (15), 4.0 (16),
// 4.1 (17), 4.2 (18); there is no set above 4.2 and none for 1.0 or 1.1.
const CFlagCase kFlagCases[] = {
    {"1.1", 0},
    {"1.2", 2},
    {"1.4 Mesa 22.3.6", 6},
    {"1.5", 8},
    {"2.1.2 NVIDIA 310.44", 11},
    {"3 ", 11},
    {"3.0 Mesa", 12},
    {"3.3.0", 15},
    {"4.0", 16},
    {"4.2", 18},
    {"4.6", 18},
    {"10.0", 18},
    {"OpenGL ES 3.2", 14},
    {"0.9", 0},
    {nullptr, 0},
    {"garbage", 0},
};

}  // namespace

TEST(GLVersion, InitSetsTheFlagsOfEveryApplyingSet) {
    for (const CFlagCase& c : kFlagCases) {
        SCOPED_TRACE(c.version != nullptr ? c.version : "(null)");
        CFakeGLDriver driver;
        if (c.version != nullptr) {
            driver.version = c.version;
        }
        InitGLLoader();
        for (int i = 0; i < kGLVersionSetCount; ++i) {
            EXPECT_EQ(i < c.setsApplying, *kGLVersionSets[i].flag) << kGLVersionSets[i].name;
        }
    }
}

// Each applying set looks up each of its entry points once, by its exact
// name, in table order; nothing of a set that does not apply is touched.
TEST(GLVersion, LoadLooksUpExactlyTheApplyingEntryPoints) {
    CFakeGLDriver driver;
    driver.version = "2.1 Mesa";
    driver.extensions = "";
    driver.hasExtensionsProc = false;
    InitGLLoader();
    std::vector<std::string> expected;
    for (int i = 0; i < 11; ++i) {
        for (int k = 0; k < kGLVersionSets[i].entryPointCount; ++k) {
            expected.push_back(kGLVersionSets[i].entryPoints[k]);
        }
    }
    EXPECT_EQ(expected, driver.lookups);
    EXPECT_EQ(reinterpret_cast<PFNGLBLENDCOLORPROC>(CFakeGLDriver::EntryPointA), pfn_glBlendColor);
    EXPECT_EQ(reinterpret_cast<PFNGLUNIFORMMATRIX4X3FVPROC>(CFakeGLDriver::EntryPointA),
              pfn_glUniformMatrix4x3fv);
    EXPECT_EQ(nullptr, pfn_glGetStringi);
    EXPECT_EQ(nullptr, pfn_glColorMaski);
}

// A missing entry point leaves a null slot but neither stops its set nor
// clears its flag.
TEST(GLVersion, MissingEntryPointLeavesNullSlotAndSetFlag) {
    CFakeGLDriver driver;
    driver.missingEntryPoints = {"glDrawBuffers", "glGetStringi"};
    LoadGLVersion(3, 0);
    EXPECT_TRUE(has_GL_VERSION_2_0);
    EXPECT_TRUE(has_GL_VERSION_3_0);
    EXPECT_EQ(nullptr, pfn_glDrawBuffers);
    EXPECT_EQ(nullptr, pfn_glGetStringi);
    EXPECT_NE(nullptr, pfn_glVertexAttribPointer);  // after the gap in the same set
    EXPECT_NE(nullptr, pfn_glClearBufferfi);
}

// A later run on a lower version reloads what applies and keeps the rest:
// flags of the first run stay set, slots of sets that no longer apply keep
// their earlier pointers.
TEST(GLVersion, SecondRunOnLowerVersionKeepsEarlierFlagsAndSlots) {
    CFakeGLDriver driver;
    driver.version = "4.5 (Compatibility Profile) Mesa";
    InitGLLoader();
    ASSERT_TRUE(has_GL_VERSION_4_2);

    driver.version = "1.4 Mesa";
    driver.entryPoint = CFakeGLDriver::EntryPointB;
    InitGLLoader();
    for (int i = 0; i < kGLVersionSetCount; ++i) {
        EXPECT_TRUE(*kGLVersionSets[i].flag) << kGLVersionSets[i].name;
    }
    EXPECT_EQ(reinterpret_cast<PFNGLBLENDCOLORPROC>(CFakeGLDriver::EntryPointB), pfn_glBlendColor);
    EXPECT_EQ(reinterpret_cast<PFNGLMINSAMPLESHADINGPROC>(CFakeGLDriver::EntryPointA),
              pfn_glMinSampleShading);
}
