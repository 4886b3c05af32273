// The system's OpenGL headers, complete with the function-pointer types the
// loader's slots use. Include this rather than GL/gl.h and GL/glext.h.
#pragma once

// NOTE: MinGW's GL/gl.h includes windows.h unless these two are defined;
// the loader needs nothing else from it.
#if defined(_WIN32) && !defined(APIENTRY)
#define APIENTRY __stdcall
#endif
#if defined(_WIN32) && !defined(WINGDIAPI)
#define WINGDIAPI __declspec(dllimport)
#endif

#include <GL/gl.h>
#include <GL/glext.h>

// NOTE: Mesa's gl.h declares GL 1.2, 1.3 and ARB_imaging itself and defines
// their guard macros, so the glext.h it includes skips those sections and
// their PFNGL...PROC types (PFNGLCOLORTABLEPROC, PFNGLMULTITEXCOORD1DPROC).
// Read glext.h once more with only those three guards cleared: every other
// section stays skipped, and the repeated token definitions are identical.
#ifndef GLLOAD_GLEXT_COMPLETED
#define GLLOAD_GLEXT_COMPLETED
#undef GL_VERSION_1_2
#undef GL_VERSION_1_3
#undef GL_ARB_imaging
#undef __gl_glext_h_
#include <GL/glext.h>
#endif
