#include "glload/gl_version.h"

#include <cstring>

namespace {

// OpenGL ES contexts prefix their version (ES 1.x with its profile: Common
// or Common-Lite); desktop contexts start with it.
constexpr const char* const kESPrefixes[] = {"OpenGL ES-CM ", "OpenGL ES-CL ", "OpenGL ES "};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a run of digits at *text, advancing past it.
int ReadNumber(const char** text) {
    int value = 0;
    for (; IsDigit(**text); ++*text) {
        if (value < kMaxGLVersionComponent) {
            value = value * 10 + (**text - '0');
        }
    }
    return value < kMaxGLVersionComponent ? value : kMaxGLVersionComponent;
}

}  // namespace

bool ParseGLVersion(const char* text, int* major, int* minor) {
    if (text == nullptr) {
        return false;
    }
    for (const char* prefix : kESPrefixes) {
        const size_t length = std::strlen(prefix);
        if (std::strncmp(text, prefix, length) == 0) {
            text += length;
            break;
        }
    }
    if (!IsDigit(*text)) {
        return false;
    }
    *major = ReadNumber(&text);
    *minor = -1;
    if (*text == '.' && IsDigit(text[1])) {
        ++text;
        *minor = ReadNumber(&text);
    }
    return true;
}
