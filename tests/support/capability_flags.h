// Loader flag sets for the verdict and feature-row tables.
#pragma once

#include "glprobe/feature_tests.h"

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
