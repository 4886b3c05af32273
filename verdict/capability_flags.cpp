#include "verdict/capability_flags.h"

#include <string_view>
#include <unordered_set>

#include "glload/gl_version.h"

namespace {

// A driver lists hundreds of extensions and each tracked one is looked up,
// so the names are hashed once rather than searched once per lookup.
using CNameSet = std::unordered_set<std::string_view>;

CNameSet NameSet(const std::vector<std::string>& names) {
    return CNameSet(names.begin(), names.end());
}

bool Lists(const CNameSet& names, const char* name) {
    return names.count(name) != 0;
}

}  // namespace

SCapabilityFlags CapabilityFlagsFor(const std::string& version,
                                    const std::vector<std::string>& glExtensions,
                                    const std::vector<std::string>& platformExtensions) {
    SCapabilityFlags flags;
    int major = 0;
    int minor = 0;
    if (ParseGLVersion(version.c_str(), &major, &minor)) {
#define GLLOAD_SET_IF_APPLIES(name, setMajor, setMinor) \
    flags.has_##name = GLVersionAtLeast(major, minor, setMajor, setMinor);
        GLLOAD_VERSION_SETS(GLLOAD_SET_IF_APPLIES)
#undef GLLOAD_SET_IF_APPLIES
    }
    const CNameSet gl = NameSet(glExtensions);
    const CNameSet platform = NameSet(platformExtensions);
    // The names are also GL macros, so each is pasted or quoted right here.
#define GLLOAD_SET_IF_GL_LISTED(name) flags.has_##name = Lists(gl, #name);
#define GLLOAD_SET_IF_PLATFORM_LISTED(name) flags.has_##name = Lists(platform, #name);
    GLLOAD_GL_EXTENSIONS(GLLOAD_SET_IF_GL_LISTED)
    GLLOAD_WGL_EXTENSIONS(GLLOAD_SET_IF_PLATFORM_LISTED)
#undef GLLOAD_SET_IF_GL_LISTED
#undef GLLOAD_SET_IF_PLATFORM_LISTED
    return flags;
}
