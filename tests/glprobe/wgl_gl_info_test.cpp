// The probe on the real WGL driver: Mesa's llvmpipe through Wine on Xvfb,
// against what the same context reports when asked directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glload/gl_loader.h"
#include "glload/gl_sets.h"
#include "glprobe/gl_info.h"
#include "tests/glload/wgl_test_context.h"

namespace {

// The separator goes before every name but the first, so no separator trails and an empty list
// gives "".
std::string Joined(const std::vector<std::string>& names, const std::string& separator) {
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        joined += (i > 0 ? separator : "") + names[i];
    }
    return joined;
}

TEST(WGLGLInfoTest, StringsListsAndLogAreThoseOfTheContext) {
    // Loader state is global and outlives a test. Clearing it first means this test does not
    // depend on an earlier one having reached its own reset.
    ResetGLLoaderState();
    // Has to live until the last query, as both the probe and the direct calls need it current.
    CWGLTestContext context;
    ASSERT_TRUE(context.Create()) << context.Error();
    InitGLLoader();
    const CGLInfo info = ReadGLInfo();

    EXPECT_EQ("WGL", info.platformName);
    EXPECT_EQ(CWGLTestContext::GLString(GL_VENDOR), info.vendor);
    EXPECT_EQ(CWGLTestContext::GLString(GL_RENDERER), info.renderer);
    EXPECT_EQ(CWGLTestContext::GLString(GL_VERSION), info.version);
    // Makes sure that the context really came from llvmpipe and not from another renderer.
    EXPECT_NE(std::string::npos, info.renderer.find("llvmpipe")) << info.renderer;

    const std::vector<std::string> gl = CWGLTestContext::GLExtensions();
    EXPECT_EQ(static_cast<int32_t>(gl.size()), info.glExtensionCount);
    // No sorting here: both lists come from the same context, so the order must match too. Single
    // spaces without a trailing one are the form of the indexed query.
    EXPECT_EQ(Joined(gl, " "), info.glExtensionsForReport);
    EXPECT_EQ(Joined(gl, "\n\t\t"), info.glExtensionsForLog);

    // The report keeps WGL's string as the driver gave it.
    const std::string wgl = context.PlatformExtensions();
    const std::vector<std::string> wglNames = context.PlatformExtensionNames();
    // With no names the comparisons below could pass on empty values.
    ASSERT_FALSE(wglNames.empty());
    EXPECT_EQ(wgl, info.platformExtensionsForReport);
    EXPECT_EQ(static_cast<int32_t>(wglNames.size()), info.platformExtensionCount);
    EXPECT_EQ(Joined(wglNames, "\n\t\t"), info.platformExtensionsForLog);

    const std::string log = FormatGLInfoLog(info);
    // Checks only the heading, its count and the start of the list, for one name "\tWGL
    // Extensions(1): \n\t\t"; the joined names were compared above.
    EXPECT_NE(std::string::npos,
              log.find("\tWGL Extensions(" + std::to_string(wglNames.size()) + "): \n\t\t"))
        << log;
    ResetGLLoaderState();
}

}  // namespace
