// The window-system binding of OpenGL (GLX on Linux, WGL on Windows) behind
// a small neutral table, so that the loader and the probe never include a
// platform header. Tests install a table of their own to play a driver.
#pragma once

// The calling convention of the driver's GL and WGL functions (APIENTRY,
// WINAPI): __stdcall on Windows, which differs from the default on 32-bit
// x86; the default elsewhere. Every pointer to a driver function carries it.
#if defined(_WIN32)
#define GLBINDING_API __stdcall
#else
#define GLBINDING_API
#endif

// An entry point as the binding returns it; cast to its real type before use.
using GLBindingProc = void(GLBINDING_API*)();
// The device a context draws on: the HDC on WGL, the X Display on GLX.
using GLBindingDevice = void*;
// Returns the window-system extension string of the current context on the
// given device (wglGetExtensionsStringARB on WGL), or null.
using GLBindingExtensionsProc = const char*(GLBINDING_API*)(GLBindingDevice device);

struct CGLDriver {
    // glGetString and glGetIntegerv of the current context.
    const unsigned char*(GLBINDING_API* getString)(unsigned int name);
    void(GLBINDING_API* getIntegerv)(unsigned int name, int* data);
    // Looks an entry point up by name (wglGetProcAddress, glXGetProcAddressARB).
    GLBindingProc (*getProcAddress)(const char* name);
    // The extension-string entry point, or null when the driver has none.
    GLBindingExtensionsProc (*getExtensionsProc)();
    // The device of the current context (wglGetCurrentDC, glXGetCurrentDisplay).
    GLBindingDevice (*getCurrentDevice)();
    // The binding's name as the log and the statistics show it: "GLX", "WGL".
    const char* name;
};

// The driver in use: the system's unless a test installed another.
const CGLDriver& GetGLDriver();

// Makes `driver` the driver in use; null restores the system's. The table
// must outlive its use. For tests only.
void InstallGLDriver(const CGLDriver* driver);

// The system's driver: defined by the one binding file that is built.
const CGLDriver& GetSystemGLDriver();

// Some WGL drivers answer a lookup of a function they lack with a small
// number (1, 2, 3) or -1 instead of null; those are no entry points.
// Returns null for them and `proc` otherwise.
GLBindingProc UsableEntryPoint(GLBindingProc proc);
