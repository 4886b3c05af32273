// A lookup in a space-separated extension string, for the bindings that
// check an extension before the loader has run.
#pragma once

#include <cstring>

// Whether `extensions` (may be null) names `name` exactly.
inline bool ListsExtension(const char* extensions, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = extensions; at != nullptr && *at != '\0';) {
        const char* end = std::strchr(at, ' ');
        const size_t size = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
        if (size == length && std::strncmp(at, name, length) == 0) {
            return true;
        }
        at = end != nullptr ? end + 1 : nullptr;
    }
    return false;
}
