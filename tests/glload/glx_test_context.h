// A real GLX context for tests: the program's own hidden context (an X
// display connection, an unmapped window and a default context made
// current on it), with the display's start-up allowed for. Mesa reads
// MESA_GL_VERSION_OVERRIDE and MESA_EXTENSION_OVERRIDE once per process, so
// each setting needs its own process (see mesa_child.h).
#pragma once

#include <memory>
#include <string>

#include "platform/gl_hidden_context.h"

class CGLXTestContext {
  public:
    // Opens the display of $DISPLAY and makes a new context current. False
    // with a reason in Error() when any step fails.
    bool Create();
    const std::string& Error() const { return error; }

  private:
    std::unique_ptr<CHiddenGLContext> context;
    std::string error;
};
