// Extension lists: one reading of the driver's list, and the loader's heap
// arrays of heap copies of its names.
#include "glload/extension_list.h"

#include <cstdlib>
#include <cstring>

#include "glload/gl_loader.h"
#include "platform/gl_binding.h"

namespace {

// A heap array of heap copies of `names`, with its length in *count; null
// (count 0) when memory runs out. Never a zero-size request, so null means
// only that.
char** NewHeapList(const std::vector<std::string>& names, int* count) {
    *count = 0;
    char** list =
        static_cast<char**>(std::malloc(sizeof(char*) * (names.empty() ? 1 : names.size())));
    if (list == nullptr) {
        return nullptr;
    }
    for (const std::string& name : names) {
        char* copy = static_cast<char*>(std::malloc(name.size() + 1));
        if (copy != nullptr) {
            std::memcpy(copy, name.c_str(), name.size() + 1);
            list[(*count)++] = copy;
        }
    }
    return list;
}

}  // namespace

SGLExtensionEntries ReadGLExtensionEntries() {
    const CGLDriver& driver = GetGLDriver();
    SGLExtensionEntries entries;
    if (has_GL_VERSION_3_0 && pfn_glGetStringi != nullptr) {
        entries.indexed = true;
        GLint total = 0;
        driver.getIntegerv(GL_NUM_EXTENSIONS, &total);
        entries.driverCount = total;
        for (GLint i = 0; i < total; ++i) {
            entries.names.push_back(reinterpret_cast<const char*>(
                pfn_glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i))));
        }
        return entries;
    }
    entries.whole = reinterpret_cast<const char*>(driver.getString(GL_EXTENSIONS));
    return entries;
}

std::vector<std::string> SplitExtensionString(const char* text) {
    std::vector<std::string> names;
    for (const char* p = text; p != nullptr && *p != '\0';) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const char* end = std::strchr(p, ' ');
        const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        names.emplace_back(p, length);
        p += length;
    }
    return names;
}

char** GetGLExtensionList(int* count) {
    const SGLExtensionEntries entries = ReadGLExtensionEntries();
    if (!entries.indexed) {
        return NewHeapList(SplitExtensionString(entries.whole), count);
    }
    // The loader only looks names up, so a name the driver does not give is
    // left out and the count is the number of names kept.
    std::vector<std::string> names;
    for (const char* name : entries.names) {
        if (name != nullptr) {
            names.emplace_back(name);
        }
    }
    return NewHeapList(names, count);
}

char** GetWGLExtensionList(int* count) {
    const CGLDriver& driver = GetGLDriver();
    pfn_wglGetExtensionsStringARB = driver.getExtensionsProc();
    if (pfn_wglGetExtensionsStringARB == nullptr) {
        return nullptr;
    }
    return NewHeapList(
        SplitExtensionString(pfn_wglGetExtensionsStringARB(driver.getCurrentDevice())), count);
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
