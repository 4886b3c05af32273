// The window-system binding of OpenGL (GLX here, WGL on Windows) behind a
// small neutral table, so that the loader and the probe never include a
// platform header. Tests install a table of their own to play a driver.
#pragma once

// An entry point as the binding returns it; cast to its real type before use.
using GLBindingProc = void (*)();
// The device a context draws on: the HDC on WGL, the X Display on GLX.
using GLBindingDevice = void*;
// Returns the window-system extension string of the current context on the
// given device (wglGetExtensionsStringARB on WGL), or null.
using GLBindingExtensionsProc = const char* (*)(GLBindingDevice device);

struct CGLDriver {
    // glGetString and glGetIntegerv of the current context.
    const unsigned char* (*getString)(unsigned int name);
    void (*getIntegerv)(unsigned int name, int* data);
    // Looks an entry point up by name (wglGetProcAddress, glXGetProcAddressARB).
    GLBindingProc (*getProcAddress)(const char* name);
    // The extension-string entry point, or null when the driver has none.
    GLBindingExtensionsProc (*getExtensionsProc)();
    // The device of the current context (wglGetCurrentDC, glXGetCurrentDisplay).
    GLBindingDevice (*getCurrentDevice)();
    // The binding's name as the log and the statistics show it: "GLX", "WGL".
    const char* name;
};

// The driver in use: the real one unless a test installed another.
const CGLDriver& GetGLDriver();

// Makes `driver` the driver in use; null restores the real one. The table
// must outlive its use. For tests only.
void InstallGLDriver(const CGLDriver* driver);
