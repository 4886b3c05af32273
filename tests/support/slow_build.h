// Waits that bound a hang or give a margin scale with the build: a
// sanitizer build runs several times slower than a normal one, and a busy
// machine slower still. A limit under test never scales; its margin does.
#pragma once

// Set by tests/CMakeLists.txt: 1 for a normal build, more for a slow one.
#ifndef GLOAMTEST_SLOW_BUILD_FACTOR
#define GLOAMTEST_SLOW_BUILD_FACTOR 1
#endif

constexpr int kSlowBuildFactor = GLOAMTEST_SLOW_BUILD_FACTOR;

// `ms` of a normal build, in this build.
constexpr int ScaledMs(int ms) {
    return ms * kSlowBuildFactor;
}
