/*
 * Snapshots the loader's global flags into a value that later loader runs do not change.
 */
#include "glprobe/loader_flags.h"

#include "glload/gl_flags.h"

SCapabilityFlags ReadLoaderFlags() {
    SCapabilityFlags flags;
#define GLPROBE_COPY_SET_FLAG(name, major, minor) flags.has_##name = has_##name;
#define GLPROBE_COPY_EXTENSION_FLAG(name) flags.has_##name = has_##name;
    // A listed name without a matching SCapabilityFlags field fails to compile.
    GLLOAD_VERSION_SETS(GLPROBE_COPY_SET_FLAG)
    GLLOAD_GL_EXTENSIONS(GLPROBE_COPY_EXTENSION_FLAG)
    GLLOAD_WGL_EXTENSIONS(GLPROBE_COPY_EXTENSION_FLAG)
#undef GLPROBE_COPY_SET_FLAG
#undef GLPROBE_COPY_EXTENSION_FLAG
    return flags;
}
