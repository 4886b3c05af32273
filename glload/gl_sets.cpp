/*
 * Turns the macro lists of gl_tables.h into constant records that the loader can walk. Each set
 * gets a name array, a load function and a clear function, and its record points at the first two
 * and at its flag. Loading and clearing write the shared process-wide slots, so a set's functions
 * and record must come from the same list.
 */
#include "glload/gl_sets.h"

#include "glload/gl_entry_points.h"
#include "glload/gl_flags.h"
#include "platform/gl_binding.h"

// The table names are also GL macros (see glload/gl_tables.h), so each macro
// below pastes a name into non-macro identifiers before handing it on.

#define GLLOAD_ENTRY_NAME(type, name) , #name
// The lookup uses the unprefixed name, such as "glBindBuffer", and a null result replaces what the
// slot held.
#define GLLOAD_LOAD_SLOT(type, name) \
    pfn_##name = reinterpret_cast<type>(GetGLDriver().getProcAddress(#name));
#define GLLOAD_CLEAR_SLOT(type, name) pfn_##name = nullptr;
// Summed after a leading 0: three entries give 0 +1 +1 +1, an empty list gives 0.
#define GLLOAD_COUNT_ENTRY(type, name) +1

namespace {

// Per set: its entry-point names (a leading null keeps an empty set a legal
// array), a function that loads its slots, and one that clears them.
#define GLLOAD_SET_FUNCTIONS(entryPoints, load, clear, LIST)             \
    const char* const entryPoints[] = {nullptr LIST(GLLOAD_ENTRY_NAME)}; \
    void load() {                                                        \
        LIST(GLLOAD_LOAD_SLOT)                                           \
    }                                                                    \
    void clear() {                                                       \
        LIST(GLLOAD_CLEAR_SLOT)                                          \
    }
#define GLLOAD_EXTENSION_FUNCTIONS(name)                                 \
    GLLOAD_SET_FUNCTIONS(kEntryPoints_##name, Load_##name, Clear_##name, \
                         GLLOAD_##name##_ENTRY_POINTS)
// Takes major and minor only because GLLOAD_VERSION_SETS passes them; the generated functions do
// not use them.
#define GLLOAD_VERSION_SET_FUNCTIONS(name, major, minor)                 \
    GLLOAD_SET_FUNCTIONS(kEntryPoints_##name, Load_##name, Clear_##name, \
                         GLLOAD_##name##_ENTRY_POINTS)

GLLOAD_VERSION_SETS(GLLOAD_VERSION_SET_FUNCTIONS)
GLLOAD_GL_EXTENSIONS(GLLOAD_EXTENSION_FUNCTIONS)
GLLOAD_WGL_EXTENSIONS(GLLOAD_EXTENSION_FUNCTIONS)

}  // namespace

// The + 1 steps over the leading null. For an empty set it points one past the array, which is
// legal as long as nobody reads it; the count of 0 says so.
#define GLLOAD_RECORD(nameText, major, minor, flag, entryPoints, LIST, load) \
    {nameText, major, minor, &flag, entryPoints + 1, 0 LIST(GLLOAD_COUNT_ENTRY), load},
#define GLLOAD_VERSION_SET_RECORD(name, major, minor)                   \
    GLLOAD_RECORD(#name, major, minor, has_##name, kEntryPoints_##name, \
                  GLLOAD_##name##_ENTRY_POINTS, Load_##name)
#define GLLOAD_EXTENSION_RECORD(name)                                                         \
    GLLOAD_RECORD(#name, 0, 0, has_##name, kEntryPoints_##name, GLLOAD_##name##_ENTRY_POINTS, \
                  Load_##name)

const CGLEntryPointSet kGLVersionSets[] = {GLLOAD_VERSION_SETS(GLLOAD_VERSION_SET_RECORD)};
// Other files see an array of unknown length, so sizeof works only here and they need this count.
const int kGLVersionSetCount = sizeof(kGLVersionSets) / sizeof(kGLVersionSets[0]);
const CGLEntryPointSet kGLExtensionSets[] = {GLLOAD_GL_EXTENSIONS(GLLOAD_EXTENSION_RECORD)};
const int kGLExtensionSetCount = sizeof(kGLExtensionSets) / sizeof(kGLExtensionSets[0]);
const CGLEntryPointSet kWGLExtensionSets[] = {GLLOAD_WGL_EXTENSIONS(GLLOAD_EXTENSION_RECORD)};
const int kWGLExtensionSetCount = sizeof(kWGLExtensionSets) / sizeof(kWGLExtensionSets[0]);

void ResetGLLoaderState() {
// The pasted names reach the flag and the Clear_ function directly, without going through the
// records.
#define GLLOAD_RESET_VERSION_SET(name, major, minor) \
    has_##name = false;                              \
    Clear_##name();
#define GLLOAD_RESET_EXTENSION(name) \
    has_##name = false;              \
    Clear_##name();
    GLLOAD_VERSION_SETS(GLLOAD_RESET_VERSION_SET)
    GLLOAD_GL_EXTENSIONS(GLLOAD_RESET_EXTENSION)
    GLLOAD_WGL_EXTENSIONS(GLLOAD_RESET_EXTENSION)
}
