// Function-pointer types of the tracked WGL entry points. Linux has no
// wglext.h, and the loader must not include windows.h, so the WGL handles
// are opaque here; the signatures and calling convention follow wgl.xml.
#pragma once

#include "platform/gl_binding.h"

using WGLDeviceContext = GLBindingDevice;  // HDC
using WGLRenderingContext = void*;         // HGLRC

typedef WGLRenderingContext(GLBINDING_API* PFNWGLCREATECONTEXTATTRIBSARBPROC)(
    WGLDeviceContext hDC, WGLRenderingContext hShareContext, const int* attribList);
typedef int(GLBINDING_API* PFNWGLGETPIXELFORMATATTRIBIVARBPROC)(WGLDeviceContext hdc,
                                                                int iPixelFormat, int iLayerPlane,
                                                                unsigned int nAttributes,
                                                                const int* piAttributes,
                                                                int* piValues);
typedef int(GLBINDING_API* PFNWGLGETPIXELFORMATATTRIBFVARBPROC)(WGLDeviceContext hdc,
                                                                int iPixelFormat, int iLayerPlane,
                                                                unsigned int nAttributes,
                                                                const int* piAttributes,
                                                                float* pfValues);
typedef int(GLBINDING_API* PFNWGLCHOOSEPIXELFORMATARBPROC)(WGLDeviceContext hdc,
                                                           const int* piAttribIList,
                                                           const float* pfAttribFList,
                                                           unsigned int nMaxFormats, int* piFormats,
                                                           unsigned int* nNumFormats);
// The same shape as the binding's extension-string entry point, so the GLX
// binding's can be stored in the WGL slot.
typedef GLBindingExtensionsProc PFNWGLGETEXTENSIONSSTRINGARBPROC;
typedef int(GLBINDING_API* PFNWGLSWAPINTERVALEXTPROC)(int interval);
typedef int(GLBINDING_API* PFNWGLGETSWAPINTERVALEXTPROC)(void);
