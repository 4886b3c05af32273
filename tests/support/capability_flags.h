// Loader flag sets for the verdict and feature-row tables.
#pragma once

#include <string>
#include <vector>

#include "verdict/capability_flags.h"

// The version flags a real loader sets for a driver of version major.minor:
// every version up to it (the loader never sets 1.5 without 1.4).
inline SCapabilityFlags VersionFlags(int major, int minor) {
    const int v = major * 10 + minor;
    SCapabilityFlags flags;
    flags.has_GL_VERSION_1_2 = v >= 12;
    flags.has_GL_VERSION_1_4 = v >= 14;
    flags.has_GL_VERSION_1_5 = v >= 15;
    flags.has_GL_VERSION_2_0 = v >= 20;
    flags.has_GL_VERSION_3_0 = v >= 30;
    flags.has_GL_VERSION_4_0 = v >= 40;
    return flags;
}

// The names of the flags that are set, in table order, so two flag sets
// compare with a readable difference.
inline std::vector<std::string> SetFlagNames(const SCapabilityFlags& flags) {
    std::vector<std::string> names;
#define GLOAMTEST_NAME_SET_FLAG(name, major, minor) \
    if (flags.has_##name) {                         \
        names.push_back(#name);                     \
    }
#define GLOAMTEST_NAME_EXTENSION_FLAG(name) \
    if (flags.has_##name) {                 \
        names.push_back(#name);             \
    }
    GLLOAD_VERSION_SETS(GLOAMTEST_NAME_SET_FLAG)
    GLLOAD_GL_EXTENSIONS(GLOAMTEST_NAME_EXTENSION_FLAG)
    GLLOAD_WGL_EXTENSIONS(GLOAMTEST_NAME_EXTENSION_FLAG)
#undef GLOAMTEST_NAME_SET_FLAG
#undef GLOAMTEST_NAME_EXTENSION_FLAG
    return names;
}
