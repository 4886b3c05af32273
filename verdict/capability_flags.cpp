#include "verdict/capability_flags.h"

#include <algorithm>

#include "glload/gl_version.h"

namespace {

bool Lists(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

SCapabilityFlags CapabilityFlagsFor(const std::string& version,
                                    const std::vector<std::string>& glExtensions,
                                    const std::vector<std::string>& platformExtensions) {
    SCapabilityFlags flags;
    int major = 0;
    int minor = 0;
    if (ParseGLVersion(version.c_str(), &major, &minor)) {
        // The same rule as LoadGLVersion: a set applies from its version up.
#define GLLOAD_SET_IF_APPLIES(name, setMajor, setMinor) \
    flags.has_##name = major > setMajor || (major == setMajor && minor >= setMinor);
        GLLOAD_VERSION_SETS(GLLOAD_SET_IF_APPLIES)
#undef GLLOAD_SET_IF_APPLIES
    }
    // The names are also GL macros, so each is pasted or quoted right here.
#define GLLOAD_SET_IF_GL_LISTED(name) flags.has_##name = Lists(glExtensions, #name);
#define GLLOAD_SET_IF_PLATFORM_LISTED(name) flags.has_##name = Lists(platformExtensions, #name);
    GLLOAD_GL_EXTENSIONS(GLLOAD_SET_IF_GL_LISTED)
    GLLOAD_WGL_EXTENSIONS(GLLOAD_SET_IF_PLATFORM_LISTED)
#undef GLLOAD_SET_IF_GL_LISTED
#undef GLLOAD_SET_IF_PLATFORM_LISTED
    return flags;
}
