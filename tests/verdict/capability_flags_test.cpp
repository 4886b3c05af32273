// Capability flags from what a driver reports, with no GL context: the
// version sets up to the reported version, and the tracked extensions named
// exactly, each list counting only for its own flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capability_flags.h"
#include "verdict/capability_flags.h"
#include "verdict/feature_rows.h"
#include "verdict/verdict.h"

namespace {

using CNames = std::vector<std::string>;

// The extension list is empty in each call here, so the flags can come only from the version text.
// The results are compared as vectors, so the names must match in order as well. A version brings
// its own set and those below it: 1.5.0 gives 1.2 to 1.5, and 4.5 stops at 4.2, the highest set a
// row here expects. The ES row has its number read from behind the leading words, while "Mesa 4.5"
// yields nothing.
TEST(CapabilityFlagsForTest, VersionSetsUpToTheReportedVersion) {
    const struct {
        const char* version;
        CNames flags;
    } cases[] = {
        {"1.1 Mesa", {}},
        {"1.2", {"GL_VERSION_1_2", "GL_VERSION_1_2_compat"}},
        {"1.5.0 NVIDIA 1.0",
         {"GL_VERSION_1_2", "GL_VERSION_1_2_compat", "GL_VERSION_1_3", "GL_VERSION_1_3_compat",
          "GL_VERSION_1_4", "GL_VERSION_1_4_compat", "GL_VERSION_1_5", "GL_VERSION_1_5_compat"}},
        // A major without a minor is below every minor of that major.
        {"2 ",
         {"GL_VERSION_1_2", "GL_VERSION_1_2_compat", "GL_VERSION_1_3", "GL_VERSION_1_3_compat",
          "GL_VERSION_1_4", "GL_VERSION_1_4_compat", "GL_VERSION_1_5", "GL_VERSION_1_5_compat"}},
        {"OpenGL ES 3.0 Mesa",
         {"GL_VERSION_1_2", "GL_VERSION_1_2_compat", "GL_VERSION_1_3", "GL_VERSION_1_3_compat",
          "GL_VERSION_1_4", "GL_VERSION_1_4_compat", "GL_VERSION_1_5", "GL_VERSION_1_5_compat",
          "GL_VERSION_2_0", "GL_VERSION_2_0_compat", "GL_VERSION_2_1", "GL_VERSION_3_0"}},
        {"4.5 (Compatibility Profile) Mesa 22.3.6",
         {"GL_VERSION_1_2", "GL_VERSION_1_2_compat", "GL_VERSION_1_3", "GL_VERSION_1_3_compat",
          "GL_VERSION_1_4", "GL_VERSION_1_4_compat", "GL_VERSION_1_5", "GL_VERSION_1_5_compat",
          "GL_VERSION_2_0", "GL_VERSION_2_0_compat", "GL_VERSION_2_1", "GL_VERSION_3_0",
          "GL_VERSION_3_1", "GL_VERSION_3_2", "GL_VERSION_3_3", "GL_VERSION_4_0", "GL_VERSION_4_1",
          "GL_VERSION_4_2"}},
        // Unreadable versions set nothing.
        {"", {}},
        {"Mesa 4.5", {}},
        {" 4.5", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(SetFlagNames(CapabilityFlagsFor(c.version, {})), c.flags);
    }
}

TEST(CapabilityFlagsForTest, ExtensionsCountOnlyWhenNamedExactlyInTheirOwnList) {
    const struct {
        const char* what;
        CNames gl;
        CNames platform;
        CNames flags;
    } cases[] = {
        {"none", {}, {}, {}},
        {"tracked and untracked GL names",
         {"GL_ARB_vertex_shader", "GL_ARB_multitexture_x", "GL_EXT_framebuffer_blit"},
         {},
         {"GL_ARB_vertex_shader", "GL_EXT_framebuffer_blit"}},
        {"prefixes, suffixes and case do not match",
         {"GL_ARB_vertex_shade", "GL_ARB_vertex_shader ", "gl_arb_vertex_shader", ""},
         {},
         {}},
        {"a platform name in the GL list and a GL name in the platform list",
         {"WGL_ARB_pixel_format"},
         {"GL_ARB_vertex_shader"},
         {}},
        {"a platform name in its own list", {}, {"WGL_ARB_pixel_format"}, {"WGL_ARB_pixel_format"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Version 1.1 sets no flag, as the first test checks, so whatever comes back was put there
        // by the two lists.
        EXPECT_EQ(SetFlagNames(CapabilityFlagsFor("1.1", c.gl, c.platform)), c.flags);
    }
}

// Runs one driver through the whole chain, from report to flags to verdict and rows, so a flag set
// under the wrong name shows up as a wrong decision.
TEST(CapabilityFlagsForTest, AReportGivesTheVerdictAndRowsOfItsDriver) {
    // An old driver with the shader and framebuffer extensions, as a report
    // holds it: "Just", shaders pass with reservations, shadows fail.
    const SCapabilityFlags flags = CapabilityFlagsFor(
        "1.5.0 - Build 7.14.10.4926",
        {"GL_ARB_vertex_shader", "GL_ARB_fragment_shader", "GL_EXT_framebuffer_object",
         "GL_EXT_framebuffer_blit", "GL_ARB_multitexture"});
    EXPECT_STREQ(DecideVerdict(flags).word, "Just");
    const std::vector<SFeatureResult> rows = DecideFeatureRows(flags);
    // This must be an ASSERT: the lines below index up to rows[5], which a shorter vector would
    // not have.
    ASSERT_EQ(rows.size(), static_cast<size_t>(kFeatureRowCount));
    // Row 0 is shaders. The two ARB shader extensions stand in for the absent 2.0 flag, which
    // earns reservations and not a full pass.
    EXPECT_TRUE(rows[0].reservations && !rows[0].passes);
    // Row 1 is framebuffer objects, which need the EXT object and blit extensions together when
    // neither 3.0 nor the ARB extension is there.
    EXPECT_TRUE(rows[1].passes);
    // Row 4 is shadows, which lacks array textures here. Passed() also counts reservations, so
    // this rules out both kinds of pass.
    EXPECT_FALSE(rows[4].Passed());
    // Row 5 is the summary, and the failed shadows row alone is enough to fail it.
    EXPECT_FALSE(rows[5].passes);
}

}  // namespace
