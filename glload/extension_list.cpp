// Extension lists: heap arrays of heap copies of the driver's names.
#include <cstdlib>
#include <cstring>

#include "glload/gl_loader.h"
#include "platform/gl_binding.h"

namespace {

// An array for `count` names; never a zero-size request, so null means
// only that memory ran out.
char** NewList(int count) {
    return static_cast<char**>(std::malloc(sizeof(char*) * (count > 0 ? count : 1)));
}

char* CopyName(const char* begin, size_t length) {
    char* name = static_cast<char*>(std::malloc(length + 1));
    if (name != nullptr) {
        std::memcpy(name, begin, length);
        name[length] = '\0';
    }
    return name;
}

// Splits a whole extension string at spaces; runs of spaces and leading or
// trailing spaces give no empty names. A null string gives an empty list.
char** SplitExtensionString(const char* text, int* count) {
    int names = 0;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        if (*p != ' ' && (p == text || p[-1] == ' ')) {
            ++names;
        }
    }
    char** list = NewList(names);
    int stored = 0;
    for (const char* p = text; list != nullptr && p != nullptr && *p != '\0';) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const char* end = std::strchr(p, ' ');
        size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        char* name = CopyName(p, length);
        if (name != nullptr) {
            list[stored++] = name;
        }
        p += length;
    }
    *count = stored;
    return list;
}

// The indexed query of GL 3.0: one name per index. A null name is skipped,
// so the count is the number of names stored.
char** QueryIndexedExtensions(int* count) {
    int total = 0;
    GetGLDriver().getIntegerv(GL_NUM_EXTENSIONS, &total);
    char** list = NewList(total);
    int stored = 0;
    for (int i = 0; list != nullptr && i < total; ++i) {
        const char* name =
            reinterpret_cast<const char*>(pfn_glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        char* copy = name != nullptr ? CopyName(name, std::strlen(name)) : nullptr;
        if (copy != nullptr) {
            list[stored++] = copy;
        }
    }
    *count = stored;
    return list;
}

}  // namespace

char** GetGLExtensionList(int* count) {
    // Without glGetStringi the indexed query cannot run; a 3.0 compatibility
    // context still answers the whole string.
    if (has_GL_VERSION_3_0 && pfn_glGetStringi != nullptr) {
        return QueryIndexedExtensions(count);
    }
    const char* text = reinterpret_cast<const char*>(GetGLDriver().getString(GL_EXTENSIONS));
    return SplitExtensionString(text, count);
}

char** GetWGLExtensionList(int* count) {
    const CGLDriver& driver = GetGLDriver();
    pfn_wglGetExtensionsStringARB = driver.getExtensionsProc();
    if (pfn_wglGetExtensionsStringARB == nullptr) {
        return nullptr;
    }
    return SplitExtensionString(pfn_wglGetExtensionsStringARB(driver.getCurrentDevice()), count);
}

void FreeExtensionList(int count, char** list) {
    if (list == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::free(list[i]);
    }
    std::free(list);
}

bool HasExtension(int count, const char* const* list, const char* name) {
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(list[i], name) == 0) {
            return true;
        }
    }
    return false;
}
