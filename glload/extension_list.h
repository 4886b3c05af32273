// Reading the current context's GL extension list: the one place that asks
// the driver for it. Callers count differently, so the reading keeps what
// the driver gave and each caller applies its own rule: the loader drops a
// name the driver does not give (GetGLExtensionList), the probe's list keeps
// it as an empty entry and shows the driver's own count (ListExtensions).
#pragma once

#include <string>
#include <vector>

struct SGLExtensionEntries {
    // From GL 3.0's indexed query: when has_GL_VERSION_3_0 is set and
    // glGetStringi is loaded (a 3.0 compatibility context without it still
    // answers the whole string).
    bool indexed = false;
    // Indexed: GL_NUM_EXTENSIONS as the driver reported it, negative
    // included, and one entry per index below it, null where the driver gave
    // no name. Pointers stay the driver's.
    int driverCount = 0;
    std::vector<const char*> names;
    // Otherwise: the whole GL_EXTENSIONS string, null when the driver gave
    // none.
    const char* whole = nullptr;
};

SGLExtensionEntries ReadGLExtensionEntries();

// The names of an extension string: split at spaces, where runs of spaces
// and leading or trailing spaces give no empty names. Null gives none.
std::vector<std::string> SplitExtensionString(const char* text);
