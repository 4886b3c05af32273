// The loader's capability flags: process-wide, false at start, set only by
// the loader and never cleared. One flag per version set, per compatibility
// set and per tracked extension, named has_ plus the registry name:
// has_GL_VERSION_3_0, has_GL_VERSION_1_2_compat, has_GL_ARB_vertex_shader,
// has_WGL_ARB_pixel_format. The list is glload/gl_tables.h.
#pragma once

#include "glload/gl_tables.h"

#define GLLOAD_DECLARE_SET_FLAG(name, major, minor) extern bool has_##name;
#define GLLOAD_DECLARE_EXTENSION_FLAG(name) extern bool has_##name;
GLLOAD_VERSION_SETS(GLLOAD_DECLARE_SET_FLAG)
GLLOAD_GL_EXTENSIONS(GLLOAD_DECLARE_EXTENSION_FLAG)
GLLOAD_WGL_EXTENSIONS(GLLOAD_DECLARE_EXTENSION_FLAG)
#undef GLLOAD_DECLARE_SET_FLAG
#undef GLLOAD_DECLARE_EXTENSION_FLAG
