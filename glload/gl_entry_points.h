// The loader's entry-point slots: process-wide function pointers, null at
// start, named pfn_ plus the entry point (pfn_glGetStringi). Each load
// overwrites a slot with whatever the driver returned, null included, so a
// caller must check a slot for null before use. The list is
// glload/gl_tables.h.
#pragma once

#include "glload/gl_headers.h"
#include "glload/gl_tables.h"
#include "glload/wgl_types.h"

#define GLLOAD_DECLARE_SLOT(type, name) extern type pfn_##name;
#define GLLOAD_DECLARE_SET_SLOTS(name, major, minor) \
    GLLOAD_##name##_ENTRY_POINTS(GLLOAD_DECLARE_SLOT)
#define GLLOAD_DECLARE_EXTENSION_SLOTS(name) GLLOAD_##name##_ENTRY_POINTS(GLLOAD_DECLARE_SLOT)
GLLOAD_VERSION_SETS(GLLOAD_DECLARE_SET_SLOTS)
GLLOAD_GL_EXTENSIONS(GLLOAD_DECLARE_EXTENSION_SLOTS)
GLLOAD_WGL_EXTENSIONS(GLLOAD_DECLARE_EXTENSION_SLOTS)
#undef GLLOAD_DECLARE_SLOT
#undef GLLOAD_DECLARE_SET_SLOTS
#undef GLLOAD_DECLARE_EXTENSION_SLOTS
