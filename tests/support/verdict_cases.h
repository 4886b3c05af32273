// The verdict for a table of drivers, written out by hand: the word after
// "Game will run: " and its icon. Shared by the decision's test and the
// dialog's, so both check the same expectations.
#pragma once

#include <initializer_list>
#include <vector>

#include "tests/support/capability_flags.h"
#include "verdict/verdict.h"

struct SVerdictCase {
    const char* driver;
    SCapabilityFlags flags;
    const char* word;
    EVerdictIcon icon;
};

// Only the given flags set.
inline SCapabilityFlags FlagsOnly(std::initializer_list<bool SCapabilityFlags::*> set) {
    SCapabilityFlags flags;
    for (bool SCapabilityFlags::*flag : set) {
        flags.*flag = true;
    }
    return flags;
}

inline std::vector<SVerdictCase> VerdictCases() {
    using F = SCapabilityFlags;
    SCapabilityFlags gl14vbo = VersionFlags(1, 4);
    gl14vbo.has_GL_ARB_vertex_buffer_object = true;
    SCapabilityFlags gl13vbo = VersionFlags(1, 3);
    gl13vbo.has_GL_ARB_vertex_buffer_object = true;
    return {
        {"GL 4.6", VersionFlags(4, 6), "120%", EVerdictIcon::Bonus},
        {"GL 4.0", VersionFlags(4, 0), "120%", EVerdictIcon::Bonus},
        {"GL 3.3", VersionFlags(3, 3), "Definitely", EVerdictIcon::Pass},
        {"GL 3.0", VersionFlags(3, 0), "Definitely", EVerdictIcon::Pass},
        {"GL 2.1", VersionFlags(2, 1), "Yes", EVerdictIcon::Pass},
        // A 1.5 driver whose rows all fail still gets "Just": the verdict
        // reads versions only.
        {"GL 1.5", VersionFlags(1, 5), "Just", EVerdictIcon::Pass},
        {"GL 1.4 with ARB_vertex_buffer_object", gl14vbo, "Pushing it", EVerdictIcon::Maybe},
        {"GL 1.4 without it", VersionFlags(1, 4), "No", EVerdictIcon::Fail},
        {"GL 1.3 with ARB_vertex_buffer_object", gl13vbo, "No", EVerdictIcon::Fail},
        {"GL 1.2", VersionFlags(1, 2), "No", EVerdictIcon::Fail},
        {"GL 1.1 (no flag)", SCapabilityFlags(), "No way, not ever", EVerdictIcon::Fail},
        {"extensions only",
         FlagsOnly({&F::has_GL_ARB_vertex_buffer_object, &F::has_GL_ARB_vertex_shader,
                    &F::has_GL_ARB_framebuffer_object}),
         "No way, not ever", EVerdictIcon::Fail},
        // Only the highest flag counts, whatever lies below it.
        {"4.0 flag alone", FlagsOnly({&F::has_GL_VERSION_4_0}), "120%", EVerdictIcon::Bonus},
    };
}
