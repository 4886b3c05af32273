// The overall verdict: a table of flag sets with the expected word and icon.
// Only the version flags (and the vertex-buffer extension at 1.4) count.
#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/support/capability_flags.h"
#include "verdict/verdict.h"

namespace {

SCapabilityFlags Flags(std::initializer_list<bool SCapabilityFlags::*> set) {
    SCapabilityFlags flags;
    for (bool SCapabilityFlags::*flag : set) {
        flags.*flag = true;
    }
    return flags;
}

using F = SCapabilityFlags;

TEST(VerdictTest, DecidesTheWordAndIconFromTheVersionFlags) {
    SCapabilityFlags gl14vbo = VersionFlags(1, 4);
    gl14vbo.has_GL_ARB_vertex_buffer_object = true;
    SCapabilityFlags gl13vbo = VersionFlags(1, 3);
    gl13vbo.has_GL_ARB_vertex_buffer_object = true;
    const struct {
        const char* driver;
        SCapabilityFlags flags;
        const char* word;
        EVerdictIcon icon;
    } cases[] = {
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
         Flags({&F::has_GL_ARB_vertex_buffer_object, &F::has_GL_ARB_vertex_shader,
                &F::has_GL_ARB_framebuffer_object}),
         "No way, not ever", EVerdictIcon::Fail},
        // Only the highest flag counts, whatever lies below it.
        {"4.0 flag alone", Flags({&F::has_GL_VERSION_4_0}), "120%", EVerdictIcon::Bonus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        const SVerdict verdict = DecideVerdict(c.flags);
        EXPECT_STREQ(verdict.word, c.word);
        EXPECT_EQ(verdict.icon, c.icon);
    }
}

}  // namespace
