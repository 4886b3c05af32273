// The WGL binding: Windows.
#include <windows.h>

#include <GL/gl.h>

#include "platform/gl_binding.h"

namespace {

GLBindingProc GetProcAddressWGL(const char* name) {
    // PROC and GLBindingProc are both WINAPI functions without parameters.
    return UsableEntryPoint(reinterpret_cast<GLBindingProc>(wglGetProcAddress(name)));
}

// An extension of WGL itself, so it is looked up like any other entry point
// and exists only while a context is current.
GLBindingExtensionsProc GetExtensionsProcWGL() {
    return reinterpret_cast<GLBindingExtensionsProc>(
        GetProcAddressWGL("wglGetExtensionsStringARB"));
}

GLBindingDevice GetCurrentDeviceWGL() {
    return wglGetCurrentDC();
}

const CGLDriver kDriverWGL = {glGetString,          glGetIntegerv,       GetProcAddressWGL,
                              GetExtensionsProcWGL, GetCurrentDeviceWGL, "WGL"};

}  // namespace

const CGLDriver& GetSystemGLDriver() {
    return kDriverWGL;
}
