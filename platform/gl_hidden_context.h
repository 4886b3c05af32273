// GL contexts on windows that are never shown, for a probe without the
// program's window: the default context a test run reads, and the newest
// core-profile context the driver gives. GLX on Linux, WGL on Windows.
#pragma once

#include <memory>
#include <string>

// What a core-profile context offers, as the driver says it (raw bytes).
struct SCoreProfileInfo {
    bool available = false;  // a core-profile context could be made
    std::string version;  // its GL_VERSION and GL_RENDERER strings
    std::string renderer;
    std::string reason;  // why there is none, when none
};

// The newest core-profile version asked for first, then each older one down
// to the first that has a core profile.
constexpr int kCoreProfileVersions[][2] = {{4, 6}, {4, 5}, {4, 4}, {4, 3}, {4, 2},
                                           {4, 1}, {4, 0}, {3, 3}, {3, 2}};

class CHiddenGLContext {
  public:
    CHiddenGLContext();
    ~CHiddenGLContext();
    CHiddenGLContext(const CHiddenGLContext&) = delete;
    CHiddenGLContext& operator=(const CHiddenGLContext&) = delete;

    // Opens the display (GLX), makes a window that is never shown and a
    // default context on it, and makes that current on this thread. False
    // with a reason in Error() when a step fails.
    bool Create();
    const std::string& Error() const { return error; }

  private:
    struct CHandles;
    std::unique_ptr<CHandles> handles;
    std::string error;
};

// Asks the driver for a core-profile context at each of
// kCoreProfileVersions in turn, on a hidden window of its own, and reads the
// strings of the first it gets. Whatever context was current on this thread
// is current again afterwards. A driver without the profile extension, or
// one that refuses every version, gives `available` false and a reason;
// nothing here ends the process.
SCoreProfileInfo ProbeCoreProfile();
