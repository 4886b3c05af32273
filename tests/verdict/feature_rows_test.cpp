// The feature-row decisions as plain data: for each set of capability flags,
// which rows pass, pass with reservations or fail, and the requirement
// entries each row reports. Each case is chosen to tell one rule apart: a
// route to a row's pass, a missing piece of it, or a row that depends on an
// earlier one.
#include <gtest/gtest.h>

#include "tests/support/capability_flags.h"
#include "verdict/feature_rows.h"

namespace {

// P: "PASS!", M: "PASS?" (passes with reservations), X: "FAIL!".
enum ERowOutcome { P, M, X };

ERowOutcome Outcome(const SFeatureResult& row) {
    return row.passes ? P : row.reservations ? M : X;
}

struct SCase {
    const char* driver;
    SCapabilityFlags flags;
    ERowOutcome expected[kFeatureRowCount];  // shaders, fbo, player, water, shadows, summary
};

std::vector<SCase> Cases() {
    std::vector<SCase> cases;
    cases.push_back({"GL 3.0, no extensions", VersionFlags(3, 0), {P, P, P, P, P, P}});
    cases.push_back({"GL 4.5, no extensions", VersionFlags(4, 5), {P, P, P, P, P, P}});

    SCapabilityFlags f = VersionFlags(1, 5);
    f.has_GL_ARB_vertex_shader = f.has_GL_ARB_fragment_shader = true;
    f.has_GL_EXT_framebuffer_object = f.has_GL_EXT_framebuffer_blit = true;
    cases.push_back(
        {"GL 1.5, ARB shaders, EXT fbo + blit, no texture array", f, {M, P, P, P, X, X}});
    f.has_GL_EXT_texture_array = true;
    cases.push_back({"the same with EXT_texture_array", f, {M, P, P, P, P, P}});

    f = VersionFlags(2, 1);
    f.has_GL_EXT_framebuffer_object = true;
    f.has_GL_EXT_texture_array = true;
    cases.push_back({"GL 2.1, EXT fbo without blit", f, {P, X, X, X, X, X}});
    f.has_GL_EXT_framebuffer_object = false;
    f.has_GL_EXT_framebuffer_blit = true;
    cases.push_back({"GL 2.1, blit without EXT fbo", f, {P, X, X, X, X, X}});

    f = VersionFlags(1, 5);
    f.has_GL_ARB_vertex_shader = true;
    f.has_GL_ARB_framebuffer_object = true;
    f.has_GL_EXT_texture_array = true;
    cases.push_back({"GL 1.5, vertex shader extension only", f, {X, P, P, X, X, X}});
    f.has_GL_ARB_vertex_shader = false;
    f.has_GL_ARB_fragment_shader = true;
    cases.push_back({"GL 1.5, fragment shader extension only", f, {X, P, P, X, X, X}});

    f = VersionFlags(2, 0);
    f.has_GL_ARB_framebuffer_object = true;
    cases.push_back({"GL 2.0, ARB fbo, no texture array", f, {P, P, P, P, X, X}});

    f = VersionFlags(2, 0);
    cases.push_back({"GL 2.0, no fbo at all", f, {P, X, X, X, X, X}});

    cases.push_back({"GL 1.1, nothing", SCapabilityFlags(), {X, X, X, X, X, X}});

    // The 3.0 flag alone makes FBOs and array textures, but shaders need 2.0.
    f = SCapabilityFlags();
    f.has_GL_VERSION_3_0 = true;
    cases.push_back({"3.0 flag without 2.0", f, {X, P, P, X, X, X}});
    return cases;
}

TEST(FeatureRowsTest, OutcomesFollowTheFlags) {
    for (const SCase& c : Cases()) {
        SCOPED_TRACE(c.driver);
        const std::vector<SFeatureResult> rows = DecideFeatureRows(c.flags);
        ASSERT_EQ(rows.size(), static_cast<size_t>(kFeatureRowCount));
        bool all = true;
        for (int i = 0; i < kFeatureRowCount; ++i) {
            SCOPED_TRACE(rows[i].name);
            EXPECT_EQ(Outcome(rows[i]), c.expected[i]);
            EXPECT_EQ(rows[i].Passed(), c.expected[i] != X);
            if (i < kFeatureRowCount - 1) {
                all = all && rows[i].Passed();
            }
        }
        // The summary is the conjunction of the five rows.
        EXPECT_EQ(rows.back().passes, all);
    }
}

TEST(FeatureRowsTest, RowsCarryTheirNamesControlsAndReasons) {
    const std::vector<SFeatureResult> rows = DecideFeatureRows(SCapabilityFlags());
    const struct {
        EFeatureRow row;
        const char* name;
        const char* reason;
    } expected[kFeatureRowCount] = {
        {EFeatureRow::Shaders, "Shaders test", "Extension."},
        {EFeatureRow::FramebufferObjects, "FBO test", ""},
        {EFeatureRow::PlayerPanel, "Player panel test", ""},
        {EFeatureRow::Water, "Water test", ""},
        {EFeatureRow::Shadows, "Shadows test", ""},
        {EFeatureRow::Summary, "Every test passed test", ""},
    };
    ASSERT_EQ(rows.size(), static_cast<size_t>(kFeatureRowCount));
    for (int i = 0; i < kFeatureRowCount; ++i) {
        EXPECT_EQ(rows[i].row, expected[i].row);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].reason, expected[i].reason);
        // Only the shaders row can pass with reservations.
        if (i > 0) {
            EXPECT_FALSE(rows[i].reservations);
        }
    }
}

TEST(FeatureRowsTest, RequirementsNameTheirInputsInNameOrder) {
    SCapabilityFlags f = VersionFlags(1, 5);
    f.has_GL_ARB_vertex_shader = f.has_GL_ARB_fragment_shader = true;
    f.has_GL_EXT_framebuffer_object = true;  // no blit: FBOs fail
    f.has_GL_EXT_texture_array = true;
    const std::vector<SFeatureResult> rows = DecideFeatureRows(f);
    using R = std::vector<std::pair<std::string, bool>>;
    // In ascending byte order of the names, as the log prints them.
    const R expected[kFeatureRowCount] = {
        {{"ARB_fs", true}, {"ARB_vs", true}, {"GL2.0", false}},
        {{"ARB_fbo", false}, {"EXT_fbo", true}, {"EXT_fbo_blit", false}, {"GL3.0", false}},
        {{"FBOs", false}},
        {{"FBOs", false}, {"Shaders", true}},
        {{"Array textures", true}, {"FBOs", false}, {"GL3", false}, {"Shaders", true}},
        {},
    };
    for (int i = 0; i < kFeatureRowCount; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(R(rows[i].requirements.begin(), rows[i].requirements.end()), expected[i]);
    }
}

}  // namespace
