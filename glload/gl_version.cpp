#include "glload/gl_version.h"

#include <cstring>

namespace {

// OpenGL ES contexts prefix their version; desktop contexts start with it.
constexpr const char kESPrefix[] = "OpenGL ES ";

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
    if (std::strncmp(text, kESPrefix, sizeof(kESPrefix) - 1) == 0) {
        text += sizeof(kESPrefix) - 1;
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
