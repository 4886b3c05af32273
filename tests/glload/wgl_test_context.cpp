/*
 * Asks WGL and GL directly about whichever context is current, so that tests have answers that did
 * not pass through the loader. Create has to succeed first, because the queries act on the calling
 * thread's current context rather than on the object. Strings are split at white space; where the
 * indexed query can be looked up, GL names are read one by one instead.
 */
#include "tests/glload/wgl_test_context.h"

#include <windows.h>

#include <GL/gl.h>

#include <sstream>

namespace {

// GL 3.0 names, which GL/gl.h (GL 1.1) lacks.
constexpr GLenum kNumExtensions = 0x821D;
using GetStringi = const GLubyte*(WINAPI*)(GLenum name, GLuint index);
using ExtensionsString = const char*(WINAPI*)(HDC device);

// An entry point of the current context as its real type; PROC passes
// through the parameterless function type that casts to any other.
template <typename Function>
Function LookUp(const char* name) {
    // wglGetProcAddress gives null for a name it cannot resolve, and the casts carry that null
    // through, so callers test the result before the call.
    return reinterpret_cast<Function>(reinterpret_cast<void(WINAPI*)()>(wglGetProcAddress(name)));
}

}  // namespace

bool CWGLTestContext::Create() {
    // On a second call the earlier context object is destroyed here, before the new one is made
    // current.
    context.reset(new CHiddenGLContext);
    if (!context->Create()) {
        error = context->Error();
        return false;
    }
    return true;
}

std::string CWGLTestContext::PlatformExtensions() const {
    const auto query = LookUp<ExtensionsString>("wglGetExtensionsStringARB");
    const char* text = query != nullptr ? query(wglGetCurrentDC()) : nullptr;
    return text != nullptr ? text : "";
}

std::vector<std::string> CWGLTestContext::PlatformExtensionNames() const {
    std::vector<std::string> names;
    std::istringstream words(PlatformExtensions());
    for (std::string name; words >> name;) {
        names.push_back(name);
    }
    return names;
}

std::string CWGLTestContext::GLString(unsigned int name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

std::vector<std::string> CWGLTestContext::GLExtensions() {
    std::vector<std::string> names;
    const auto getStringi = LookUp<GetStringi>("glGetStringi");
    if (getStringi != nullptr) {
        // Stays 0 if the query below fails, which then gives an empty list.
        GLint count = 0;
        glGetIntegerv(kNumExtensions, &count);
        for (GLint i = 0; i < count; ++i) {
            const GLubyte* name = getStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            // A null name keeps its place as an empty entry, so the size still equals a positive
            // count from the driver.
            names.push_back(name != nullptr ? reinterpret_cast<const char*>(name) : "");
        }
        return names;
    }
    std::istringstream words(GLString(GL_EXTENSIONS));
    for (std::string name; words >> name;) {
        names.push_back(name);
    }
    return names;
}
