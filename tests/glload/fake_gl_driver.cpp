/*
 * Answers the loader's driver queries from the fields of the live CFakeGLDriver. The driver table
 * holds plain function pointers, which carry no object, so the functions reach the instance
 * through the shared pointer current. The constructor sets that pointer and the destructor clears
 * it. Fields are read at each call, so a test can change them between two loads.
 */
#include "tests/glload/fake_gl_driver.h"

#include <algorithm>

#include "glload/gl_headers.h"
#include "glload/gl_sets.h"

namespace {

CFakeGLDriver* current = nullptr;
// Only the address matters; it serves as a device handle that can be told apart from null and from
// other pointers.
int deviceTag = 0;

// Takes the optional by reference because the returned pointer refers to the string inside it;
// changing the field may invalidate it. An empty string gives a pointer to an empty text, not
// null.
const unsigned char* Bytes(const std::optional<std::string>& text) {
    return text ? reinterpret_cast<const unsigned char*>(text->c_str()) : nullptr;
}

const unsigned char* GLBINDING_API FakeGetString(unsigned int name) {
    switch (name) {
        case GL_VERSION:
            return Bytes(current->version);
        case GL_VENDOR:
            return Bytes(current->vendor);
        case GL_RENDERER:
            return Bytes(current->renderer);
        case GL_EXTENSIONS:
            return Bytes(current->extensions);
        default:
            return nullptr;
    }
}

void GLBINDING_API FakeGetIntegerv(unsigned int name, int* data) {
    if (name == GL_NUM_EXTENSIONS) {
        *data = current->numExtensions ? *current->numExtensions
                                       : static_cast<int>(current->indexedExtensions.size());
    }
}

const GLubyte* APIENTRY FakeGetStringi(GLenum name, GLuint index) {
    // Counted before the checks, so queries answered with null count too.
    ++current->getStringiCalls;
    if (name != GL_EXTENSIONS || index >= current->indexedExtensions.size()) {
        return nullptr;
    }
    return reinterpret_cast<const GLubyte*>(current->indexedExtensions[index].c_str());
}

const char* GLBINDING_API FakeExtensionsString(GLBindingDevice device) {
    if (device != CFakeGLDriver::Device() || !current->platformExtensions) {
        return nullptr;
    }
    return current->platformExtensions->c_str();
}

GLBindingProc FakeGetProcAddress(const char* name) {
    // Recorded before the missing list is consulted, so lookups also holds the names that were
    // answered with null.
    current->lookups.push_back(name);
    const std::vector<std::string>& missing = current->missingEntryPoints;
    if (std::find(missing.begin(), missing.end(), name) != missing.end()) {
        return nullptr;
    }
    std::string entry = name;
    // The loader really calls these two functions, so they need working bodies; other names get
    // the placeholder in entryPoint.
    if (entry == "glGetStringi") {
        return current->hasGetStringi ? reinterpret_cast<GLBindingProc>(FakeGetStringi) : nullptr;
    }
    if (entry == "wglGetExtensionsStringARB") {
        return reinterpret_cast<GLBindingProc>(FakeExtensionsString);
    }
    return current->entryPoint;
}

GLBindingExtensionsProc FakeGetExtensionsProc() {
    return current->hasExtensionsProc ? FakeExtensionsString : nullptr;
}

GLBindingDevice FakeGetCurrentDevice() {
    return CFakeGLDriver::Device();
}

const CGLDriver kFakeDriver = {FakeGetString,         FakeGetIntegerv,      FakeGetProcAddress,
                               FakeGetExtensionsProc, FakeGetCurrentDevice, "FAKE"};

}  // namespace

CFakeGLDriver::CFakeGLDriver() : entryPoint(EntryPointA), table(kFakeDriver) {
    // Set before the table is installed, because the fake functions dereference current without a
    // check. The destructor keeps the reverse order for the same reason.
    current = this;
    ResetGLLoaderState();
    InstallGLDriver(&table);
}

CFakeGLDriver::~CFakeGLDriver() {
    InstallGLDriver(nullptr);
    ResetGLLoaderState();
    current = nullptr;
}

// Different bodies, so that no linker folds them into one address.
void GLBINDING_API CFakeGLDriver::EntryPointA() {
    static volatile int calls = 0;
    calls = calls + 1;
}
void GLBINDING_API CFakeGLDriver::EntryPointB() {
    static volatile int calls = 0;
    calls = calls + 2;
}

GLBindingDevice CFakeGLDriver::Device() {
    return &deviceTag;
}
