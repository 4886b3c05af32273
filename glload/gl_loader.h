// The GL entry-point loader: with a context current, reads its version and
// extension lists, loads the entry points of every applying version set and
// tracked extension, and sets the capability flags (glload/gl_flags.h).
// Nothing is reported: a missing entry point leaves a null slot and a set
// flag. Single-threaded: flags and slots are plain process-wide globals,
// and entry points belong to the context current on the calling thread.
#pragma once

#include "glload/gl_entry_points.h"
#include "glload/gl_flags.h"

// The whole load for the current context: the version sets, the GL
// extensions, then the window-system extensions. May run again for a later
// context; flags set earlier stay set.
void InitGLLoader();

// Loads every version and compatibility set whose version is at most
// major.minor and sets its flags; other sets keep their slots and flags.
void LoadGLVersion(int major, int minor);

// A new list of the current context's GL extensions (heap array of heap
// strings, release with FreeExtensionList) and its length in *count, read by
// ReadGLExtensionEntries (glload/extension_list.h). Of the indexed query it
// keeps the names the driver gives; the count is the number kept.
char** GetGLExtensionList(int* count);

// A new list of the window-system extensions of the current context (WGL on
// Windows, GLX here), or null without touching *count when the driver offers
// no extension string. Stores the entry point in
// pfn_wglGetExtensionsStringARB, null included.
char** GetWGLExtensionList(int* count);

// Frees the first `count` names, then the array. Accepts a null list.
void FreeExtensionList(int count, char** list);

// True when one of the first `count` names equals `name` byte for byte.
bool HasExtension(int count, const char* const* list, const char* name);

// For each tracked extension found in the list, in table order: loads its
// entry points and sets its flag.
void LoadGLExtensions(int count, const char* const* list);
void LoadWGLExtensions(int count, const char* const* list);
