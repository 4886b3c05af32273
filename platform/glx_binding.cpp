// The GLX binding: Linux and other X11 systems.
#include "platform/gl_binding.h"

#include <GL/gl.h>
#include <GL/glx.h>

namespace {

GLBindingProc GetProcAddressGLX(const char* name) {
    // NOTE: Mesa returns a non-null stub for any name, even one the driver
    // lacks, so a non-null result does not prove the function exists.
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}

const char* GLBINDING_API QueryExtensionsStringGLX(GLBindingDevice device) {
    Display* display = static_cast<Display*>(device);
    GLXContext context = glXGetCurrentContext();
    if (display == nullptr || context == nullptr) {
        return nullptr;
    }
    // The extensions belong to the screen of the current context.
    int screen = DefaultScreen(display);
    glXQueryContext(display, context, GLX_SCREEN, &screen);
    return glXQueryExtensionsString(display, screen);
}

// glXQueryExtensionsString is part of GLX 1.1, so every GLX driver has it.
GLBindingExtensionsProc GetExtensionsProcGLX() {
    return QueryExtensionsStringGLX;
}

GLBindingDevice GetCurrentDeviceGLX() {
    return glXGetCurrentDisplay();
}

const CGLDriver kDriverGLX = {glGetString,          glGetIntegerv,       GetProcAddressGLX,
                              GetExtensionsProcGLX, GetCurrentDeviceGLX, "GLX"};

}  // namespace

const CGLDriver& GetSystemGLDriver() {
    return kDriverGLX;
}
