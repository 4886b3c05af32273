// The loader's capability flags as a plain value, one member per version
// set and tracked extension of glload/gl_tables.h (has_GL_VERSION_2_0,
// has_GL_ARB_vertex_shader, ...). Filled from the loader after a real load
// (glprobe's ReadLoaderFlags) or derived from what a driver reports, with no
// GL context, so a report read elsewhere gets the same verdict and rows.
#pragma once

#include <string>
#include <vector>

#include "glload/gl_tables.h"

#define GLLOAD_CAPABILITY_SET_MEMBER(name, major, minor) bool has_##name = false;
#define GLLOAD_CAPABILITY_EXTENSION_MEMBER(name) bool has_##name = false;
struct SCapabilityFlags {
    GLLOAD_VERSION_SETS(GLLOAD_CAPABILITY_SET_MEMBER)
    GLLOAD_GL_EXTENSIONS(GLLOAD_CAPABILITY_EXTENSION_MEMBER)
    GLLOAD_WGL_EXTENSIONS(GLLOAD_CAPABILITY_EXTENSION_MEMBER)
};
#undef GLLOAD_CAPABILITY_SET_MEMBER
#undef GLLOAD_CAPABILITY_EXTENSION_MEMBER

// The flags a load sets for a driver that reports `version` (its GL_VERSION
// string), the GL extension names `glExtensions` and the window-system
// extension names `platformExtensions`: every version set up to the parsed
// version, and each tracked extension whose name is listed exactly. An
// unreadable version sets no version flag, as in the loader.
SCapabilityFlags CapabilityFlagsFor(const std::string& version,
                                    const std::vector<std::string>& glExtensions,
                                    const std::vector<std::string>& platformExtensions = {});
