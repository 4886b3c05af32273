// The loader's flags after a load agree with the flags derived from the
// same driver's version string and extension names without a context.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "glload/gl_loader.h"
#include "glprobe/loader_flags.h"
#include "tests/glload/fake_gl_driver.h"
#include "tests/support/capability_flags.h"

namespace {

// Each case scripts one fake driver, loads from it, and derives the flags a second time from the
// same version and names given as plain data. A rule changed on one side only shows up as a
// difference here.
TEST(LoaderFlagsTest, LoadAndDescriptionGiveTheSameFlags) {
    const struct {
        const char* version;
        std::optional<std::string> whole;  // GL_EXTENSIONS
        std::vector<std::string> indexed;  // the 3.0 list
        // Written out by hand to match the list the version selects: the 4.5 case reads the
        // indexed names, so GL_IGNORED from the whole string must not appear here.
        std::vector<std::string> names;    // what the driver lists, either way
        std::vector<std::string> platform;
    } cases[] = {
        {"1.1", std::nullopt, {}, {}, {}},
        {"1.4 Mesa",
         "GL_ARB_vertex_buffer_object GL_ARB_vertex_shader GL_X",
         {},
         {"GL_ARB_vertex_buffer_object", "GL_ARB_vertex_shader", "GL_X"},
         {}},
        {"2.1",
         "GL_EXT_framebuffer_object GL_EXT_texture_array",
         {},
         {"GL_EXT_framebuffer_object", "GL_EXT_texture_array"},
         {"WGL_ARB_pixel_format", "GLX_ARB_create_context"}},
        {"4.5 (Core Profile)",
         "GL_IGNORED",
         {"GL_ARB_sync", "GL_ARB_framebuffer_object"},
         {"GL_ARB_sync", "GL_ARB_framebuffer_object"},
         {"WGL_EXT_swap_control"}},
        {"not a version", "GL_ARB_fragment_shader", {}, {"GL_ARB_fragment_shader"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // A load does not clear flags set by an earlier one, so each case needs its own driver
        // object; otherwise the 4.5 case would leave its version flags set for the unparsable
        // version after it.
        CFakeGLDriver driver;
        driver.version = c.version;
        driver.extensions = c.whole;
        driver.indexedExtensions = c.indexed;
        std::string platform;
        for (const std::string& name : c.platform) {
            // Leaves a space after the last name too, as in "WGL_EXT_swap_control ".
            platform += name + " ";
        }
        driver.platformExtensions = platform;
        InitGLLoader();
        // Comparing names instead of raw flags makes a failure print which flags differ.
        const std::vector<std::string> loaded = SetFlagNames(ReadLoaderFlags());
        EXPECT_EQ(loaded, SetFlagNames(CapabilityFlagsFor(c.version, c.names, c.platform)));
    }
}

}  // namespace
