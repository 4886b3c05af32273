// The loader's tables against a hand-written list of the sets, extensions
// and entry-point counts the loader must track, and against the Khronos
// registry.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "glload/gl_flags.h"
#include "glload/gl_sets.h"

namespace {

struct CExpectedSet {
    const char* name;
    int major;
    int minor;
    int entryPoints;
};

// The version and compatibility sets with their entry-point counts, in load
// order.
const CExpectedSet kExpectedVersionSets[] = {
    {"GL_VERSION_1_2", 1, 2, 6},  {"GL_VERSION_1_2_compat", 1, 2, 32},
    {"GL_VERSION_1_3", 1, 3, 9},  {"GL_VERSION_1_3_compat", 1, 3, 37},
    {"GL_VERSION_1_4", 1, 4, 7},  {"GL_VERSION_1_4_compat", 1, 4, 38},
    {"GL_VERSION_1_5", 1, 5, 19}, {"GL_VERSION_1_5_compat", 1, 5, 0},
    {"GL_VERSION_2_0", 2, 0, 93}, {"GL_VERSION_2_0_compat", 2, 0, 0},
    {"GL_VERSION_2_1", 2, 1, 6},  {"GL_VERSION_3_0", 3, 0, 58},
    {"GL_VERSION_3_1", 3, 1, 4},  {"GL_VERSION_3_2", 3, 2, 3},
    {"GL_VERSION_3_3", 3, 3, 1},  {"GL_VERSION_4_0", 4, 0, 5},
    {"GL_VERSION_4_1", 4, 1, 0},  {"GL_VERSION_4_2", 4, 2, 0},
};

// The tracked GL extensions in test order with their entry-point counts (the
// 22 without entry points count 0).
const CExpectedSet kExpectedGLExtensions[] = {
    {"GL_ARB_vertex_buffer_object", 0, 0, 11},
    {"GL_ARB_texture_non_power_of_two", 0, 0, 0},
    {"GL_ARB_vertex_shader", 0, 0, 3},
    {"GL_ARB_fragment_shader", 0, 0, 0},
    {"GL_ARB_shader_objects", 0, 0, 39},
    {"GL_ARB_pixel_buffer_object", 0, 0, 0},
    {"GL_EXT_texture_array", 0, 0, 0},
    {"GL_EXT_framebuffer_object", 0, 0, 17},
    {"GL_EXT_framebuffer_blit", 0, 0, 1},
    {"GL_EXT_framebuffer_multisample", 0, 0, 1},
    {"GL_EXT_packed_depth_stencil", 0, 0, 0},
    {"GL_ARB_explicit_attrib_location", 0, 0, 0},
    {"GL_ARB_debug_output", 0, 0, 4},
    {"GL_EXT_texture_filter_anisotropic", 0, 0, 0},
    {"GL_ARB_texture_compression_rgtc", 0, 0, 0},
    {"GL_ARB_texture_compression_bptc", 0, 0, 0},
    {"GL_EXT_texture_compression_s3tc", 0, 0, 0},
    {"GL_EXT_geometry_shader4", 0, 0, 1},
    {"GL_ARB_depth_buffer_float", 0, 0, 0},
    {"GL_ARB_framebuffer_object", 0, 0, 20},
    {"GL_ARB_framebuffer_sRGB", 0, 0, 0},
    {"GL_ARB_half_float_vertex", 0, 0, 0},
    {"GL_ARB_map_buffer_range", 0, 0, 2},
    {"GL_ARB_texture_rg", 0, 0, 0},
    {"GL_ARB_vertex_array_object", 0, 0, 4},
    {"GL_ARB_copy_buffer", 0, 0, 1},
    {"GL_ARB_uniform_buffer_object", 0, 0, 7},
    {"GL_ARB_depth_clamp", 0, 0, 0},
    {"GL_ARB_provoking_vertex", 0, 0, 1},
    {"GL_ARB_seamless_cube_map", 0, 0, 0},
    {"GL_ARB_sync", 0, 0, 7},
    {"GL_ARB_texture_multisample", 0, 0, 4},
    {"GL_ARB_blend_func_extended", 0, 0, 2},
    {"GL_ARB_occlusion_query2", 0, 0, 0},
    {"GL_ARB_sampler_objects", 0, 0, 14},
    {"GL_ARB_texture_rgb10_a2ui", 0, 0, 0},
    {"GL_ARB_texture_swizzle", 0, 0, 0},
    {"GL_ARB_timer_query", 0, 0, 3},
    {"GL_ARB_vertex_type_2_10_10_10_rev", 0, 0, 38},
    {"GL_ARB_draw_indirect", 0, 0, 2},
    {"GL_ARB_gpu_shader5", 0, 0, 0},
    {"GL_ARB_gpu_shader_fp64", 0, 0, 18},
    {"GL_ARB_shader_subroutine", 0, 0, 8},
    {"GL_ARB_tessellation_shader", 0, 0, 2},
    {"GL_ARB_ES2_compatibility", 0, 0, 5},
    {"GL_ARB_get_program_binary", 0, 0, 3},
    {"GL_ARB_separate_shader_objects", 0, 0, 60},
    {"GL_ARB_viewport_array", 0, 0, 10},
    {"GL_ARB_compressed_texture_pixel_storage", 0, 0, 0},
    {"GL_ARB_internalformat_query", 0, 0, 1},
    {"GL_ARB_map_buffer_alignment", 0, 0, 0},
    {"GL_ARB_shader_atomic_counters", 0, 0, 1},
    {"GL_ARB_shader_image_load_store", 0, 0, 2},
    {"GL_ARB_texture_storage", 0, 0, 6},
    {"GL_NV_geometry_program4", 0, 0, 4},
};

const CExpectedSet kExpectedWGLExtensions[] = {
    {"WGL_ARB_create_context", 0, 0, 1},    {"WGL_ARB_create_context_profile", 0, 0, 0},
    {"WGL_ARB_pixel_format", 0, 0, 3},      {"WGL_ARB_multisample", 0, 0, 0},
    {"WGL_ARB_extensions_string", 0, 0, 1}, {"WGL_EXT_swap_control", 0, 0, 2},
};

int TotalEntryPoints(const CGLEntryPointSet* sets, int count) {
    int total = 0;
    for (int i = 0; i < count; ++i) {
        total += sets[i].entryPointCount;
    }
    return total;
}

template <size_t N>
void ExpectSets(const CGLEntryPointSet* sets, int count, const CExpectedSet (&expected)[N]) {
    ASSERT_EQ(static_cast<int>(N), count);
    for (size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(expected[i].name, sets[i].name);
        EXPECT_EQ(expected[i].major, sets[i].major);
        EXPECT_EQ(expected[i].minor, sets[i].minor);
        EXPECT_EQ(expected[i].entryPoints, sets[i].entryPointCount);
    }
}

std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(GLLoaderTables, SetsInOrderWithTheirEntryPointCounts) {
    ExpectSets(kGLVersionSets, kGLVersionSetCount, kExpectedVersionSets);
    ExpectSets(kGLExtensionSets, kGLExtensionSetCount, kExpectedGLExtensions);
    ExpectSets(kWGLExtensionSets, kWGLExtensionSetCount, kExpectedWGLExtensions);
}

TEST(GLLoaderTables, SlotTotalsPerTableAndOverall) {
    int core = TotalEntryPoints(kGLVersionSets, kGLVersionSetCount);
    int gl = TotalEntryPoints(kGLExtensionSets, kGLExtensionSetCount);
    int wgl = TotalEntryPoints(kWGLExtensionSets, kWGLExtensionSetCount);
    EXPECT_EQ(318, core);
    EXPECT_EQ(302, gl);
    EXPECT_EQ(7, wgl);
    EXPECT_EQ(627, core + gl + wgl);
    EXPECT_EQ(18 + 55 + 6, kGLVersionSetCount + kGLExtensionSetCount + kWGLExtensionSetCount);
}

TEST(GLLoaderTables, EveryEntryPointAndFlagIsDistinct) {
    std::set<std::string> names;
    std::set<const bool*> flags;
    int entries = 0;
    for (auto table : {std::make_pair(kGLVersionSets, kGLVersionSetCount),
                       std::make_pair(kGLExtensionSets, kGLExtensionSetCount),
                       std::make_pair(kWGLExtensionSets, kWGLExtensionSetCount)}) {
        for (int i = 0; i < table.second; ++i) {
            flags.insert(table.first[i].flag);
            for (int k = 0; k < table.first[i].entryPointCount; ++k) {
                names.insert(table.first[i].entryPoints[k]);
                ++entries;
            }
        }
    }
    EXPECT_EQ(static_cast<size_t>(entries), names.size());
    EXPECT_EQ(static_cast<size_t>(18 + 55 + 6), flags.size());
}

// The records point at the flags the rest of the program reads by name.
TEST(GLLoaderTables, RecordsPointAtTheNamedFlags) {
    EXPECT_EQ(&has_GL_VERSION_1_2, kGLVersionSets[0].flag);
    EXPECT_EQ(&has_GL_VERSION_1_2_compat, kGLVersionSets[1].flag);
    EXPECT_EQ(&has_GL_VERSION_3_0, kGLVersionSets[11].flag);
    EXPECT_EQ(&has_GL_VERSION_4_2, kGLVersionSets[17].flag);
    EXPECT_EQ(&has_GL_ARB_vertex_buffer_object, kGLExtensionSets[0].flag);
    EXPECT_EQ(&has_GL_ARB_framebuffer_object, kGLExtensionSets[19].flag);
    EXPECT_EQ(&has_GL_NV_geometry_program4, kGLExtensionSets[54].flag);
    EXPECT_EQ(&has_WGL_EXT_swap_control, kWGLExtensionSets[5].flag);
}

// Every extension and entry point is in the Khronos registry (Debian's
// khronos-api package), so a misspelt name cannot hide behind a null slot.
TEST(GLLoaderTables, EveryEntryPointIsARegistryCommand) {
    const std::string gl = ReadFile("/usr/share/khronos-api/gl.xml");
    const std::string wgl = ReadFile("/usr/share/khronos-api/wgl.xml");
    ASSERT_FALSE(gl.empty()) << "khronos-api is not installed";
    ASSERT_FALSE(wgl.empty()) << "khronos-api is not installed";
    for (auto table : {std::make_pair(kGLVersionSets, kGLVersionSetCount),
                       std::make_pair(kGLExtensionSets, kGLExtensionSetCount),
                       std::make_pair(kWGLExtensionSets, kWGLExtensionSetCount)}) {
        for (int i = 0; i < table.second; ++i) {
            const std::string& registry = table.first == kWGLExtensionSets ? wgl : gl;
            if (table.first != kGLVersionSets) {
                std::string extension = std::string("<extension name=\"") + table.first[i].name;
                EXPECT_NE(std::string::npos, registry.find(extension + "\""))
                    << table.first[i].name;
            }
            for (int k = 0; k < table.first[i].entryPointCount; ++k) {
                std::string command =
                    std::string("<name>") + table.first[i].entryPoints[k] + "</name></proto>";
                EXPECT_NE(std::string::npos, registry.find(command))
                    << table.first[i].entryPoints[k] << " of " << table.first[i].name;
            }
        }
    }
}
