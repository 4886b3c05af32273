// A real WGL context for tests: a small hidden window, a pixel format and a
// legacy context made current on its device context, all released by the
// destructor. Under Wine on Xvfb this is Mesa's llvmpipe through Wine's WGL.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CWGLTestContext {
  public:
    CWGLTestContext();
    ~CWGLTestContext();
    CWGLTestContext(const CWGLTestContext&) = delete;
    CWGLTestContext& operator=(const CWGLTestContext&) = delete;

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
    struct CHandles;
    std::unique_ptr<CHandles> handles;
    std::string error;
};
