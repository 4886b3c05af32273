// A real GLX context for tests: an X display connection, a small unmapped
// window and a legacy (compatibility) context made current on it, all
// released by the destructor. Mesa reads MESA_GL_VERSION_OVERRIDE and
// MESA_EXTENSION_OVERRIDE once per process, so each setting needs its own
// process (see mesa_child.h).
#pragma once

#include <memory>
#include <string>

class CGLXTestContext {
  public:
    CGLXTestContext();
    ~CGLXTestContext();
    CGLXTestContext(const CGLXTestContext&) = delete;
    CGLXTestContext& operator=(const CGLXTestContext&) = delete;

    // Opens the display of $DISPLAY and makes a new context current. False
    // with a reason in Error() when any step fails.
    bool Create();
    const std::string& Error() const { return error; }

  private:
    struct CHandles;
    std::unique_ptr<CHandles> handles;
    std::string error;
};
