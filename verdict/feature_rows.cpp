/*
 * Turns capability flags into a list of result rows, built in a fixed order because later rows
 * depend on earlier ones. The shader and framebuffer rows are decided from the flags first; their
 * outcomes are kept in two locals that feed the player panel, water and shadow rows. The summary
 * then combines the rows before it.
 */
#include "verdict/feature_rows.h"

std::vector<SFeatureResult> DecideFeatureRows(const SCapabilityFlags& f) {
    std::vector<SFeatureResult> rows;
    rows.reserve(kFeatureRowCount);

    // Shaders: core in 2.0; below that the two ARB extensions pass with a
    // note, and that counts as a pass for everything built on shaders.
    rows.push_back({EFeatureRow::Shaders,
                    "Shaders test",
                    f.has_GL_VERSION_2_0,
                    f.has_GL_ARB_vertex_shader && f.has_GL_ARB_fragment_shader,
                    "Extension.",
                    {{"GL2.0", f.has_GL_VERSION_2_0},
                     {"ARB_vs", f.has_GL_ARB_vertex_shader},
                     {"ARB_fs", f.has_GL_ARB_fragment_shader}}});
    // Read before the next push, while this row is still the last. With both ARB extensions but no
    // 2.0, `passes` is false and `reservations` true, so this is true and the water row can still
    // pass outright.
    const bool shaders = rows.back().Passed();

    // Framebuffer objects: every route is a full pass; the EXT route needs
    // blitting as well.
    rows.push_back({EFeatureRow::FramebufferObjects,
                    "FBO test",
                    f.has_GL_VERSION_3_0 || f.has_GL_ARB_framebuffer_object ||
                        (f.has_GL_EXT_framebuffer_object && f.has_GL_EXT_framebuffer_blit),
                    false,
                    "",
                    {{"GL3.0", f.has_GL_VERSION_3_0},
                     {"ARB_fbo", f.has_GL_ARB_framebuffer_object},
                     {"EXT_fbo", f.has_GL_EXT_framebuffer_object},
                     {"EXT_fbo_blit", f.has_GL_EXT_framebuffer_blit}}});
    // ARB_framebuffer_object suffices alone, but EXT_framebuffer_object without the blit extension
    // leaves this false, which fails the three rows below as well.
    const bool fbos = rows.back().Passed();

    rows.push_back(
        {EFeatureRow::PlayerPanel, "Player panel test", fbos, false, "", {{"FBOs", fbos}}});

    rows.push_back({EFeatureRow::Water,
                    "Water test",
                    fbos && shaders,
                    false,
                    "",
                    {{"FBOs", fbos}, {"Shaders", shaders}}});

    // Array textures are core in 3.0.
    rows.push_back({EFeatureRow::Shadows,
                    "Shadows test",
                    fbos && shaders && (f.has_GL_EXT_texture_array || f.has_GL_VERSION_3_0),
                    false,
                    "",
                    {{"FBOs", fbos},
                     {"Shaders", shaders},
                     {"GL3", f.has_GL_VERSION_3_0},
                     {"Array textures", f.has_GL_EXT_texture_array}}});

    // Runs before the summary is added, so that row never counts itself. A pass with reservations
    // keeps this true.
    bool allPassed = true;
    for (const SFeatureResult& row : rows) {
        allPassed = allPassed && row.Passed();
    }
    rows.push_back({EFeatureRow::Summary, "Every test passed test", allPassed, false, "", {}});
    return rows;
}
