/*
 * Builds a legacy OpenGL context on a window that is never shown, and reads its strings and
 * extension names directly from GL and WGL. Create goes through window, device context, pixel
 * format, rendering context and making it current, each step needing the one before. The handles
 * are stored as they are obtained, so the destructor can undo a run that stopped halfway. The
 * queries act on whatever context is current on the calling thread, so they are of use only after
 * Create has succeeded.
 */
#include "tests/glload/wgl_test_context.h"

#include <windows.h>

#include <GL/gl.h>

#include <sstream>

namespace {

constexpr int kWindowSize = 16;
// GL 3.0 names, which GL/gl.h (GL 1.1) lacks.
constexpr GLenum kNumExtensions = 0x821D;
using GetStringi = const GLubyte*(WINAPI*)(GLenum name, GLuint index);
using ExtensionsString = const char*(WINAPI*)(HDC device);

// An entry point of the current context as its real type; PROC passes
// through the parameterless function type that casts to any other.
template <typename Function>
Function LookUp(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void(WINAPI*)()>(wglGetProcAddress(name)));
}
const char kWindowClass[] = "GloamtestWGLTestContext";

void RegisterWindowClass() {
    WNDCLASSA windowClass{};
    // CS_OWNDC gives each window a device context of its own, which keeps its settings for the
    // window's whole life.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);  // fails harmlessly when already registered
}

}  // namespace

// Defined here so that the header needs no windows.h. A null member means that Create did not get
// that far, and the destructor skips it.
struct CWGLTestContext::CHandles {
    HWND window = nullptr;
    HDC device = nullptr;
    HGLRC context = nullptr;
};

CWGLTestContext::CWGLTestContext() : handles(new CHandles) {}

// Releases in reverse order of creation: the context is made non-current before it is deleted, and
// the window goes last because the device context belongs to it. It has to be defined in this
// file, where CHandles is a complete type that unique_ptr can delete.
CWGLTestContext::~CWGLTestContext() {
    CHandles& h = *handles;
    if (h.context != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(h.context);
    }
    if (h.device != nullptr) {
        ReleaseDC(h.window, h.device);
    }
    if (h.window != nullptr) {
        DestroyWindow(h.window);
    }
}

bool CWGLTestContext::Create() {
    CHandles& h = *handles;
    RegisterWindowClass();
    h.window = CreateWindowA(kWindowClass, "gl test", WS_OVERLAPPEDWINDOW, 0, 0, kWindowSize,
                             kWindowSize, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (h.window == nullptr) {
        error = "CreateWindow failed";
        return false;
    }
    h.device = GetDC(h.window);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 16;
    format.iLayerType = PFD_MAIN_PLANE;
    // ChoosePixelFormat returns the nearest match, not necessarily an exact one, and 0 on failure.
    // The format must be set before wglCreateContext, which takes it from the device context.
    const int chosen = ChoosePixelFormat(h.device, &format);
    if (chosen == 0 || !SetPixelFormat(h.device, chosen, &format)) {
        error = "no pixel format";
        return false;
    }
    h.context = wglCreateContext(h.device);
    if (h.context == nullptr) {
        error = "wglCreateContext failed";
        return false;
    }
    // wglGetProcAddress finds entry points only while a context is current, so LookUp depends on
    // this step.
    if (!wglMakeCurrent(h.device, h.context)) {
        error = "wglMakeCurrent failed";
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
    // Extraction splits at runs of whitespace, so a double or trailing space yields no empty name.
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
        // Starts at 0 so that a query which fails and writes nothing gives an empty list.
        GLint count = 0;
        glGetIntegerv(kNumExtensions, &count);
        for (GLint i = 0; i < count; ++i) {
            const GLubyte* name = getStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            // A null name becomes an empty entry, which keeps the list as long as the reported
            // count and each name at its index.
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
