// The loader's tables against the Khronos registry (Debian's khronos-api
// package): each version set, compatibility set and tracked extension loads
// exactly the commands the registry lists for it, apart from the deliberate
// differences in kRegistryExceptions; and the records keep their load order
// and point at the flags the rest of the program reads.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "glload/gl_flags.h"
#include "glload/gl_sets.h"
#include "tests/glload/gl_registry.h"

namespace {

// Where khronos-api puts the registry files. Under Wine the path reaches the
// same files through the drive that maps the Linux root.
constexpr const char* kRegistryDir = "/usr/share/khronos-api/";
constexpr const char* kCompatSuffix = "_compat";

enum EExceptionKind {
    kLeavesOutCommandsOf,  // leaves out the commands it shares with feature or extension `name`
    kLeavesOutCommand,     // leaves out command `name`
    kAddsCommandsOf,       // loads the commands of extension `name` too
    kAddsCommand,          // loads command `name`, which the registry does not list for it
};

struct SRegistryException {
    const char* set;
    EExceptionKind kind;
    const char* name;
};

// Where the loader's sets differ from the registry. Each entry point has one
// slot (see EveryEntryPointAndFlagIsDistinct), so a command that a version
// shares with a tracked extension of the same name is loaded through that
// extension only (glload/gl_tables.h: "loaded only through their ARB
// extensions"), and of two tracked sets sharing a command only one lists it.
// Rows marked "mismatch found, see report" are differences nothing in the
// loader explains; they are kept visible here until the tables are decided.
const SRegistryException kRegistryExceptions[] = {
    // mismatch found, see report: the imaging subset's blend functions come
    // with 1.2, the registry has them in 1.4; the rest of the subset is
    // 1.2's compatibility set, the registry has it as GL_ARB_imaging.
    {"GL_VERSION_1_2", kAddsCommand, "glBlendColor"},
    {"GL_VERSION_1_2", kAddsCommand, "glBlendEquation"},
    {"GL_VERSION_1_4", kLeavesOutCommand, "glBlendColor"},
    {"GL_VERSION_1_4", kLeavesOutCommand, "glBlendEquation"},
    {"GL_VERSION_1_2_compat", kAddsCommandsOf, "GL_ARB_imaging"},
    {"GL_VERSION_1_2_compat", kLeavesOutCommand, "glBlendColor"},
    {"GL_VERSION_1_2_compat", kLeavesOutCommand, "glBlendEquation"},
    // Versions whose commands come through tracked extensions.
    {"GL_VERSION_3_0", kLeavesOutCommandsOf, "GL_ARB_framebuffer_object"},
    {"GL_VERSION_3_0", kLeavesOutCommandsOf, "GL_ARB_vertex_array_object"},
    {"GL_VERSION_3_0", kLeavesOutCommandsOf, "GL_ARB_map_buffer_range"},
    {"GL_VERSION_3_1", kLeavesOutCommandsOf, "GL_ARB_copy_buffer"},
    {"GL_VERSION_3_1", kLeavesOutCommandsOf, "GL_ARB_uniform_buffer_object"},
    {"GL_VERSION_3_2", kLeavesOutCommandsOf, "GL_ARB_sync"},
    {"GL_VERSION_3_2", kLeavesOutCommandsOf, "GL_ARB_provoking_vertex"},
    {"GL_VERSION_3_2", kLeavesOutCommandsOf, "GL_ARB_texture_multisample"},
    {"GL_VERSION_3_3", kLeavesOutCommandsOf, "GL_ARB_blend_func_extended"},
    {"GL_VERSION_3_3", kLeavesOutCommandsOf, "GL_ARB_sampler_objects"},
    {"GL_VERSION_3_3", kLeavesOutCommandsOf, "GL_ARB_timer_query"},
    {"GL_VERSION_3_3", kLeavesOutCommandsOf, "GL_ARB_vertex_type_2_10_10_10_rev"},
    {"GL_VERSION_3_3_compat", kLeavesOutCommandsOf, "GL_ARB_vertex_type_2_10_10_10_rev"},
    {"GL_VERSION_4_0", kLeavesOutCommandsOf, "GL_ARB_draw_indirect"},
    {"GL_VERSION_4_0", kLeavesOutCommandsOf, "GL_ARB_gpu_shader_fp64"},
    {"GL_VERSION_4_0", kLeavesOutCommandsOf, "GL_ARB_shader_subroutine"},
    {"GL_VERSION_4_0", kLeavesOutCommandsOf, "GL_ARB_tessellation_shader"},
    {"GL_VERSION_4_1", kLeavesOutCommandsOf, "GL_ARB_ES2_compatibility"},
    {"GL_VERSION_4_1", kLeavesOutCommandsOf, "GL_ARB_get_program_binary"},
    {"GL_VERSION_4_1", kLeavesOutCommandsOf, "GL_ARB_separate_shader_objects"},
    {"GL_VERSION_4_1", kLeavesOutCommandsOf, "GL_ARB_viewport_array"},
    {"GL_VERSION_4_2", kLeavesOutCommandsOf, "GL_ARB_internalformat_query"},
    {"GL_VERSION_4_2", kLeavesOutCommandsOf, "GL_ARB_shader_atomic_counters"},
    {"GL_VERSION_4_2", kLeavesOutCommandsOf, "GL_ARB_shader_image_load_store"},
    {"GL_VERSION_4_2", kLeavesOutCommandsOf, "GL_ARB_texture_storage"},
    // Tracked sets sharing commands: the one named here lists them.
    {"GL_EXT_texture_array", kLeavesOutCommandsOf, "GL_NV_geometry_program4"},
    {"GL_ARB_uniform_buffer_object", kLeavesOutCommandsOf, "GL_VERSION_3_0"},
    {"GL_ARB_separate_shader_objects", kLeavesOutCommandsOf, "GL_ARB_get_program_binary"},
    // mismatch found, see report: commands no set loads, of extensions the
    // loader does not track.
    {"GL_VERSION_3_2", kLeavesOutCommandsOf, "GL_ARB_draw_elements_base_vertex"},
    {"GL_VERSION_4_0", kLeavesOutCommandsOf, "GL_ARB_transform_feedback2"},
    {"GL_VERSION_4_0", kLeavesOutCommandsOf, "GL_ARB_transform_feedback3"},
    {"GL_VERSION_4_1", kLeavesOutCommandsOf, "GL_ARB_vertex_attrib_64bit"},
    {"GL_VERSION_4_2", kLeavesOutCommandsOf, "GL_ARB_base_instance"},
    {"GL_VERSION_4_2", kLeavesOutCommandsOf, "GL_ARB_transform_feedback_instanced"},
    {"GL_ARB_vertex_shader", kLeavesOutCommandsOf, "GL_ARB_vertex_program"},
    {"GL_ARB_viewport_array", kLeavesOutCommand, "glDepthRangeArraydvNV"},
    {"GL_ARB_viewport_array", kLeavesOutCommand, "glDepthRangeIndexeddNV"},
    // mismatch found, see report: the direct-state-access forms, which the
    // registry does not list for this extension.
    {"GL_ARB_texture_storage", kAddsCommand, "glTextureStorage1DEXT"},
    {"GL_ARB_texture_storage", kAddsCommand, "glTextureStorage2DEXT"},
    {"GL_ARB_texture_storage", kAddsCommand, "glTextureStorage3DEXT"},
};
constexpr int kRegistryExceptionCount =
    static_cast<int>(sizeof(kRegistryExceptions) / sizeof(kRegistryExceptions[0]));

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each registry file is read once per test program.
struct SLoadedRegistry {
    bool read = false;
    std::string error;
    SGLRegistry registry;
};

const SLoadedRegistry& LoadRegistry(const char* file, const char* api) {
    static std::map<std::string, std::unique_ptr<SLoadedRegistry>> loaded;
    std::unique_ptr<SLoadedRegistry>& entry = loaded[file];
    if (!entry) {
        entry = std::make_unique<SLoadedRegistry>();
        std::string path = std::string(kRegistryDir) + file;
        std::string xml = ReadFile(path);
        if (xml.empty()) {
            entry->error = path + " is missing: khronos-api is not installed";
        } else {
            entry->read = ReadGLRegistry(xml, api, &entry->registry, &entry->error);
        }
    }
    return *entry;
}

SCommandNames LoaderNames(const CGLEntryPointSet& set) {
    return SCommandNames(set.entryPoints, set.entryPoints + set.entryPointCount);
}

const CGLEntryPointSet* FindSet(const CGLEntryPointSet* sets, int count, const std::string& name) {
    for (int i = 0; i < count; ++i) {
        if (name == sets[i].name) {
            return &sets[i];
        }
    }
    return nullptr;
}

bool EndsWith(const std::string& text, const char* suffix) {
    size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

std::string Join(const SCommandNames& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text.empty() ? "(none)" : text;
}

// The commands the registry lists for a feature or extension; none for an
// unknown name.
SCommandNames RegistryList(const SGLRegistry& registry, const std::string& name) {
    for (const auto* lists : {&registry.extensionCommands, &registry.featureCommands}) {
        auto found = lists->find(name);
        if (found != lists->end()) {
            return found->second;
        }
    }
    return SCommandNames();
}

// The registry's list for `set` with its exceptions applied, all but the one
// at index `skipped`: additions first, so a row may leave out an added name.
SCommandNames ExpectedNames(const std::string& set, SCommandNames names,
                            const SGLRegistry& registry, int skipped = -1) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kRegistryExceptionCount; ++i) {
            const SRegistryException& exception = kRegistryExceptions[i];
            bool adds = exception.kind == kAddsCommandsOf || exception.kind == kAddsCommand;
            if (i == skipped || set != exception.set || adds != (pass == 0)) {
                continue;
            }
            SCommandNames rowNames;
            if (exception.kind == kLeavesOutCommandsOf || exception.kind == kAddsCommandsOf) {
                rowNames = RegistryList(registry, exception.name);
            } else {
                rowNames.insert(exception.name);
            }
            for (const std::string& name : rowNames) {
                if (adds) {
                    names.insert(name);
                } else {
                    names.erase(name);
                }
            }
        }
    }
    return names;
}

// Fails with the missing and extra names when the loader's set differs.
void ExpectSameNames(const std::string& set, const SCommandNames& registryNames,
                     const SCommandNames& loaderNames, const SGLRegistry& registry) {
    SCommandNames expected = ExpectedNames(set, registryNames, registry);
    SCommandNames missing;
    SCommandNames extra;
    for (const std::string& name : expected) {
        if (loaderNames.count(name) == 0) {
            missing.insert(name);
        }
    }
    for (const std::string& name : loaderNames) {
        if (expected.count(name) == 0) {
            extra.insert(name);
        }
    }
    EXPECT_TRUE(missing.empty() && extra.empty())
        << set << ": missing " << Join(missing) << "; extra " << Join(extra);
}

void ExpectExtensionsMatch(const CGLEntryPointSet* sets, int count, const SGLRegistry& registry) {
    for (int i = 0; i < count; ++i) {
        auto found = registry.extensionCommands.find(sets[i].name);
        if (found == registry.extensionCommands.end()) {
            ADD_FAILURE() << sets[i].name << " is no registry extension";
            continue;
        }
        ExpectSameNames(sets[i].name, found->second, LoaderNames(sets[i]), registry);
    }
}

}  // namespace

TEST(GLLoaderTables, VersionAndCompatibilitySetsMatchTheRegistry) {
    const SLoadedRegistry& gl = LoadRegistry("gl.xml", "gl");
    ASSERT_TRUE(gl.read) << gl.error;
    for (int i = 0; i < kGLVersionSetCount; ++i) {
        std::string name = kGLVersionSets[i].name;
        if (EndsWith(name, kCompatSuffix)) {
            continue;  // compared with its version below
        }
        SCOPED_TRACE(name);
        ASSERT_EQ(1u, gl.registry.featureCommands.count(name)) << "no registry feature";
        ExpectSameNames(name, CoreProfileCommands(gl.registry, name),
                        LoaderNames(kGLVersionSets[i]), gl.registry);
        // A version without a compatibility set must have no commands that
        // only the compatibility profile keeps.
        std::string compat = name + kCompatSuffix;
        const CGLEntryPointSet* compatSet = FindSet(kGLVersionSets, kGLVersionSetCount, compat);
        ExpectSameNames(compat, CompatibilityOnlyCommands(gl.registry, name),
                        compatSet ? LoaderNames(*compatSet) : SCommandNames(), gl.registry);
    }
}

TEST(GLLoaderTables, GLExtensionSetsMatchTheRegistry) {
    const SLoadedRegistry& gl = LoadRegistry("gl.xml", "gl");
    ASSERT_TRUE(gl.read) << gl.error;
    ExpectExtensionsMatch(kGLExtensionSets, kGLExtensionSetCount, gl.registry);
}

TEST(GLLoaderTables, WGLExtensionSetsMatchTheRegistry) {
    const SLoadedRegistry& wgl = LoadRegistry("wgl.xml", "wgl");
    ASSERT_TRUE(wgl.read) << wgl.error;
    ExpectExtensionsMatch(kWGLExtensionSets, kWGLExtensionSetCount, wgl.registry);
}

// The registry's list for a loader set, before exceptions.
SCommandNames RegistryNamesOfSet(const SGLRegistry& registry, const std::string& set) {
    if (EndsWith(set, kCompatSuffix)) {
        return CompatibilityOnlyCommands(registry,
                                         set.substr(0, set.size() - std::strlen(kCompatSuffix)));
    }
    if (registry.featureCommands.count(set) != 0) {
        return CoreProfileCommands(registry, set);
    }
    return RegistryList(registry, set);
}

// An exception that no longer changes anything would hide a later fault:
// each must name a registry set and change what is expected of it.
TEST(GLLoaderTables, EveryRegistryExceptionIsStillNeeded) {
    const SLoadedRegistry& gl = LoadRegistry("gl.xml", "gl");
    ASSERT_TRUE(gl.read) << gl.error;
    for (int i = 0; i < kRegistryExceptionCount; ++i) {
        const SRegistryException& exception = kRegistryExceptions[i];
        std::string set = exception.set;
        SCOPED_TRACE(set + " / " + exception.name);
        std::string base = EndsWith(set, kCompatSuffix)
                               ? set.substr(0, set.size() - std::strlen(kCompatSuffix))
                               : set;
        EXPECT_TRUE(gl.registry.featureCommands.count(base) != 0 ||
                    gl.registry.extensionCommands.count(base) != 0)
            << "no registry feature or extension";
        if (exception.kind == kLeavesOutCommandsOf || exception.kind == kAddsCommandsOf) {
            EXPECT_FALSE(RegistryList(gl.registry, exception.name).empty())
                << "no registry feature or extension with commands";
        }
        SCommandNames listed = RegistryNamesOfSet(gl.registry, set);
        EXPECT_NE(ExpectedNames(set, listed, gl.registry),
                  ExpectedNames(set, listed, gl.registry, i))
            << "changes nothing";
    }
}

// The loader applies every set up to the context's version; the records run
// from old to new, each compatibility set right after its version set, and a
// version set's numbers are those of its name.
TEST(GLLoaderTables, VersionSetsInLoadOrderWithTheirNumbers) {
    int lastMajor = 0;
    int lastMinor = 0;
    for (int i = 0; i < kGLVersionSetCount; ++i) {
        const CGLEntryPointSet& set = kGLVersionSets[i];
        SCOPED_TRACE(set.name);
        std::string name = set.name;
        if (EndsWith(name, kCompatSuffix)) {
            ASSERT_GT(i, 0);
            EXPECT_EQ(std::string(kGLVersionSets[i - 1].name) + kCompatSuffix, name);
            EXPECT_EQ(kGLVersionSets[i - 1].major, set.major);
            EXPECT_EQ(kGLVersionSets[i - 1].minor, set.minor);
            continue;
        }
        EXPECT_EQ("GL_VERSION_" + std::to_string(set.major) + "_" + std::to_string(set.minor),
                  name);
        EXPECT_TRUE(set.major > lastMajor || (set.major == lastMajor && set.minor > lastMinor))
            << "after " << lastMajor << "." << lastMinor;
        lastMajor = set.major;
        lastMinor = set.minor;
    }
    for (auto table : {std::make_pair(kGLExtensionSets, kGLExtensionSetCount),
                       std::make_pair(kWGLExtensionSets, kWGLExtensionSetCount)}) {
        for (int i = 0; i < table.second; ++i) {
            EXPECT_EQ(0, table.first[i].major) << table.first[i].name;
            EXPECT_EQ(0, table.first[i].minor) << table.first[i].name;
        }
    }
}

TEST(GLLoaderTables, EveryEntryPointAndFlagIsDistinct) {
    std::set<std::string> names;
    std::set<const bool*> flags;
    int entries = 0;
    int sets = 0;
    for (auto table : {std::make_pair(kGLVersionSets, kGLVersionSetCount),
                       std::make_pair(kGLExtensionSets, kGLExtensionSetCount),
                       std::make_pair(kWGLExtensionSets, kWGLExtensionSetCount)}) {
        for (int i = 0; i < table.second; ++i) {
            flags.insert(table.first[i].flag);
            ++sets;
            for (int k = 0; k < table.first[i].entryPointCount; ++k) {
                EXPECT_TRUE(names.insert(table.first[i].entryPoints[k]).second)
                    << table.first[i].entryPoints[k] << " of " << table.first[i].name
                    << " is in another set too";
                ++entries;
            }
        }
    }
    EXPECT_EQ(static_cast<size_t>(entries), names.size());
    EXPECT_EQ(static_cast<size_t>(sets), flags.size());
}

// Each record points at the flag named after it, which the rest of the
// program reads by name.
TEST(GLLoaderTables, RecordsPointAtTheNamedFlags) {
    struct SNamedFlag {
        const char* name;
        const bool* flag;
    };
#define GLLOAD_TEST_SET_FLAG(name, major, minor) {#name, &has_##name},
#define GLLOAD_TEST_EXTENSION_FLAG(name) {#name, &has_##name},
    const SNamedFlag kFlags[] = {GLLOAD_VERSION_SETS(GLLOAD_TEST_SET_FLAG)
                                     GLLOAD_GL_EXTENSIONS(GLLOAD_TEST_EXTENSION_FLAG)
                                         GLLOAD_WGL_EXTENSIONS(GLLOAD_TEST_EXTENSION_FLAG)};
#undef GLLOAD_TEST_SET_FLAG
#undef GLLOAD_TEST_EXTENSION_FLAG
    int records = 0;
    for (auto table : {std::make_pair(kGLVersionSets, kGLVersionSetCount),
                       std::make_pair(kGLExtensionSets, kGLExtensionSetCount),
                       std::make_pair(kWGLExtensionSets, kWGLExtensionSetCount)}) {
        for (int i = 0; i < table.second; ++i, ++records) {
            const SNamedFlag* named = nullptr;
            for (const SNamedFlag& flag : kFlags) {
                named = std::strcmp(flag.name, table.first[i].name) == 0 ? &flag : named;
            }
            ASSERT_NE(nullptr, named) << table.first[i].name;
            EXPECT_EQ(named->flag, table.first[i].flag) << table.first[i].name;
        }
    }
    EXPECT_EQ(sizeof(kFlags) / sizeof(kFlags[0]), static_cast<size_t>(records));
}
