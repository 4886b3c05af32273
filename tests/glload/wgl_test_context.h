// A real WGL context for tests: the program's own hidden context (a window
// never shown, a pixel format and a default context made current on it),
// and what WGL reports of it without the loader. Under Wine on Xvfb this is
// Mesa's llvmpipe through Wine's WGL.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gl_hidden_context.h"

class CWGLTestContext {
  public:
    // Makes a new context current. False with a reason in Error() when any
    // step fails.
    bool Create();
    const std::string& Error() const { return error; }

    // What the context reports through WGL itself, without the loader:
    // wglGetExtensionsStringARB of the current device context ("" when the
    // driver lacks it), and glGetString for `name`.
    std::string PlatformExtensions() const;
    // The names in that string, in its order.
    std::vector<std::string> PlatformExtensionNames() const;
    static std::string GLString(unsigned int name);
    // The GL extension names: glGetStringi's list where the context has it,
    // else the words of the GL_EXTENSIONS string.
    static std::vector<std::string> GLExtensions();

  private:
    std::unique_ptr<CHiddenGLContext> context;
    std::string error;
};
