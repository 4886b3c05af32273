// The loader on a real driver: Mesa's llvmpipe under Xvfb, with glxinfo run
// under the same settings as the reference for the version and the lists.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "glload/gl_loader.h"
#include "glload/gl_sets.h"
#include "tests/glload/glx_test_context.h"
#include "tests/glload/mesa_child.h"
#include "tests/support/test_name.h"

namespace {

using CClock = std::chrono::steady_clock;

struct CMesaCase {
    CMesaSetting setting;
    const char* lastVersionSet;        // the last set of the table the version reaches
    std::vector<const char*> removed;  // extensions the setting takes away
};

// Versions and extension sets Mesa's llvmpipe reports under the overrides
// (its compatibility context is 4.5 without them).
const CMesaCase kMesaCases[] = {
    {{"default", nullptr, nullptr}, "GL_VERSION_4_2", {}},
    {{"4.5", "4.5", nullptr}, "GL_VERSION_4_2", {}},
    {{"3.0", "3.0", nullptr}, "GL_VERSION_3_0", {}},
    {{"2.1", "2.1", nullptr}, "GL_VERSION_2_1", {}},
    {{"1.4 without shaders, buffers and framebuffers", "1.4",
      "-GL_ARB_vertex_buffer_object -GL_ARB_vertex_shader -GL_ARB_fragment_shader "
      "-GL_EXT_framebuffer_object -GL_EXT_texture_array"},
     "GL_VERSION_1_4_compat",
     {"GL_ARB_vertex_buffer_object", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader",
      "GL_EXT_framebuffer_object", "GL_EXT_texture_array"}},
    {{"3.3 without ARB_sync and ARB_framebuffer_object", "3.3",
      "-GL_ARB_sync -GL_ARB_framebuffer_object"},
     "GL_VERSION_3_3",
     {"GL_ARB_sync", "GL_ARB_framebuffer_object"}},
};

std::string SetFlags(const CGLEntryPointSet* sets, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        if (*sets[i].flag) {
            names.push_back(sets[i].name);
        }
    }
    return JoinNames(names);
}

// In the child: make a context current, run the loader, report what it set.
CChildFields LoadInChild() {
    CChildFields fields;
    CClock::time_point start = CClock::now();
    CGLXTestContext context;
    if (!context.Create()) {
        fields["error"] = context.Error();
        return fields;
    }
    CClock::time_point current = CClock::now();
    InitGLLoader();
    CClock::time_point loaded = CClock::now();

    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    fields["contextMicros"] = std::to_string(duration_cast<microseconds>(current - start).count());
    fields["loaderMicros"] = std::to_string(duration_cast<microseconds>(loaded - current).count());
    fields["version"] = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    fields["versionFlags"] = SetFlags(kGLVersionSets, kGLVersionSetCount);
    fields["glFlags"] = SetFlags(kGLExtensionSets, kGLExtensionSetCount);
    fields["wglFlags"] = SetFlags(kWGLExtensionSets, kWGLExtensionSetCount);

    int count = -1;
    char** list = GetGLExtensionList(&count);
    fields["glList"] = JoinNames(std::vector<std::string>(list, list + count));
    fields["glCount"] = std::to_string(count);
    FreeExtensionList(count, list);

    count = -1;
    list = GetWGLExtensionList(&count);
    if (list != nullptr) {
        fields["platformList"] = JoinNames(std::vector<std::string>(list, list + count));
        fields["platformCount"] = std::to_string(count);
        FreeExtensionList(count, list);
    }
    // The indexed query is only usable when glGetStringi really works.
    if (has_GL_VERSION_3_0 && pfn_glGetStringi != nullptr) {
        const GLubyte* first = pfn_glGetStringi(GL_EXTENSIONS, 0);
        fields["firstIndexed"] = first != nullptr ? reinterpret_cast<const char*>(first) : "";
    }
    return fields;
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CMesaCase& c, std::ostream* out) {
    *out << c.setting.label;
}

class MesaLoaderTest : public ::testing::TestWithParam<CMesaCase> {};

}  // namespace

TEST_P(MesaLoaderTest, FlagsAndListsMatchGlxinfo) {
    const CMesaCase& c = GetParam();
    CGlxinfoReport glxinfo = RunGlxinfo(c.setting);
    ASSERT_TRUE(glxinfo.ok) << "glxinfo failed";
    ASSERT_FALSE(glxinfo.glExtensions.empty());

    CChildFields fields;
    std::string error;
    ASSERT_TRUE(RunInMesaChild(c.setting, LoadInChild, &fields, &error)) << error;
    ASSERT_EQ("", fields["error"]);
    std::printf("[ timing   ] %s: context created and current in %s us, InitGLLoader %s us\n",
                c.setting.label, fields["contextMicros"].c_str(), fields["loaderMicros"].c_str());
    RecordProperty("contextMicros", fields["contextMicros"]);
    RecordProperty("loaderMicros", fields["loaderMicros"]);

    EXPECT_EQ(glxinfo.version, fields["version"]);

    // Version flags: every set up to the driver's version, none above.
    std::vector<std::string> expectedVersionFlags;
    for (int i = 0; i < kGLVersionSetCount; ++i) {
        expectedVersionFlags.push_back(kGLVersionSets[i].name);
        if (std::string(kGLVersionSets[i].name) == c.lastVersionSet) {
            break;
        }
    }
    EXPECT_EQ(JoinNames(expectedVersionFlags), fields["versionFlags"]);

    // Extension flags: exactly the tracked names that glxinfo lists.
    std::vector<std::string> expectedGLFlags;
    for (int i = 0; i < kGLExtensionSetCount; ++i) {
        for (const std::string& name : glxinfo.glExtensions) {
            if (name == kGLExtensionSets[i].name) {
                expectedGLFlags.push_back(name);
                break;
            }
        }
    }
    EXPECT_EQ(JoinNames(expectedGLFlags), fields["glFlags"]);
    for (const char* name : c.removed) {
        EXPECT_EQ(std::string::npos,
                  (" " + fields["glFlags"] + " ").find(std::string(" ") + name + " "))
            << name << " was removed from the driver";
    }
    EXPECT_EQ("", fields["wglFlags"]) << "GLX never offers WGL extensions";

    // The lists and counts the loader builds are glxinfo's.
    EXPECT_EQ(Sorted(glxinfo.glExtensions), Sorted(SplitNames(fields["glList"])));
    EXPECT_EQ(std::to_string(glxinfo.glExtensions.size()), fields["glCount"]);
    EXPECT_EQ(Sorted(glxinfo.glxExtensions), Sorted(SplitNames(fields["platformList"])));
    EXPECT_EQ(std::to_string(glxinfo.glxExtensions.size()), fields["platformCount"]);
    if (fields["versionFlags"].find("GL_VERSION_3_0") != std::string::npos) {
        EXPECT_EQ(SplitNames(fields["glList"]).at(0), fields["firstIndexed"]);
    }
}

INSTANTIATE_TEST_SUITE_P(Llvmpipe, MesaLoaderTest, ::testing::ValuesIn(kMesaCases),
                         [](const ::testing::TestParamInfo<CMesaCase>& info) {
                             return TestNameOf(info.param.setting.label);
                         });
