// Hidden GL contexts on WGL: a window that is never shown, with a pixel
// format for OpenGL.
#include <windows.h>

#include <GL/gl.h>

#include "platform/extension_names.h"
#include "platform/gl_hidden_context.h"

namespace {

constexpr int kWindowSize = 16;
const char kWindowClass[] = "GloamtestHiddenGL";

// WGL_ARB_create_context and WGL_ARB_create_context_profile names.
constexpr int kContextMajorVersion = 0x2091;
constexpr int kContextMinorVersion = 0x2092;
constexpr int kContextProfileMask = 0x9126;
constexpr int kContextCoreProfileBit = 0x0001;
using CreateContextAttribs = HGLRC(WINAPI*)(HDC, HGLRC, const int*);
using ExtensionsString = const char*(WINAPI*)(HDC);

// An entry point of the current context as its real type; PROC passes
// through the parameterless function type that casts to any other.
template <typename Function>
Function LookUp(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void(WINAPI*)()>(wglGetProcAddress(name)));
}

// Copies the text, so it outlives the context it came from. glGetString gives null when it fails,
// for example with no context current, and that becomes an empty string.
std::string GLString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// A window that is never shown, its device context and a pixel format set
// on it.
struct SHiddenWindow {
    HWND window = nullptr;
    HDC device = nullptr;

    // Undoes as much as Open reached, so its failing paths can simply return. The device context
    // goes first because ReleaseDC needs the window it came from.
    ~SHiddenWindow() {
        if (device != nullptr) {
            ReleaseDC(window, device);
        }
        if (window != nullptr) {
            DestroyWindow(window);
        }
    }

    bool Open(std::string& error) {
        WNDCLASSA windowClass{};
        // CS_OWNDC gives the window one private device context for its whole life, so the pixel
        // format stays with the device context that the GL contexts are made on.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);  // fails harmlessly when already registered
        window = CreateWindowA(kWindowClass, "gloamtest", WS_OVERLAPPEDWINDOW, 0, 0, kWindowSize,
                               kWindowSize, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (window == nullptr) {
            error = "cannot create a window for OpenGL (CreateWindow failed)";
            return false;
        }
        device = GetDC(window);
        PIXELFORMATDESCRIPTOR format{};
        format.nSize = sizeof format;
        format.nVersion = 1;
        format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        format.iPixelType = PFD_TYPE_RGBA;
        format.cColorBits = 24;
        format.cDepthBits = 16;
        format.iLayerType = PFD_MAIN_PLANE;
        // This picks the nearest match, not an exact one, so the colour and depth bits above are
        // only requests. Windows lets a window's pixel format be set only once.
        const int chosen = ChoosePixelFormat(device, &format);
        if (chosen == 0 || !SetPixelFormat(device, chosen, &format)) {
            error = "the display offers no OpenGL pixel format";
            return false;
        }
        return true;
    }
};

// The context current on this thread when a probe began, made current again
// when it ends.
class CCurrentContextKeeper {
  public:
    // When nothing is current both handles are null, and handing them back leaves the thread
    // without a context, as it was.
    CCurrentContextKeeper() : device(wglGetCurrentDC()), context(wglGetCurrentContext()) {}
    ~CCurrentContextKeeper() { wglMakeCurrent(device, context); }

  private:
    HDC device;
    HGLRC context;
};

// A legacy context made current on `window`, deleted at the end of its life.
class CLegacyContext {
  public:
    // The window must be open already, since wglCreateContext needs a device context whose pixel
    // format is set. Failure of either call shows only through Current().
    explicit CLegacyContext(const SHiddenWindow& window)
        : context(wglCreateContext(window.device)) {
        current = context != nullptr && wglMakeCurrent(window.device, context);
    }
    ~CLegacyContext() {
        if (context != nullptr) {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context);
        }
    }
    bool Current() const { return current; }

  private:
    HGLRC context;
    bool current = false;
};

}  // namespace

struct CHiddenGLContext::CHandles {
    SHiddenWindow window;
    HGLRC context = nullptr;
};

CHiddenGLContext::CHiddenGLContext() : handles(new CHandles) {}

// Deletes the context here, while the window it was made on still exists, after taking it off the
// thread.
CHiddenGLContext::~CHiddenGLContext() {
    CHandles& h = *handles;
    if (h.context != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(h.context);
    }
}

// On success the new context stays current on the calling thread, ready for GL calls. On failure
// `error` holds the reason, and whatever was already made is left to the destructors.
bool CHiddenGLContext::Create() {
    CHandles& h = *handles;
    if (!h.window.Open(error)) {
        return false;
    }
    h.context = wglCreateContext(h.window.device);
    if (h.context == nullptr) {
        error = "the driver made no OpenGL context (wglCreateContext failed)";
        return false;
    }
    if (!wglMakeCurrent(h.window.device, h.context)) {
        error = "the driver's OpenGL context cannot be made current (wglMakeCurrent failed)";
        return false;
    }
    return true;
}

// Works on a window of its own: a legacy context gives access to the WGL extension functions,
// which then try the core versions in turn. The keeper is declared first and so destroyed last;
// otherwise the legacy context's destructor would clear the caller's context just after it was
// restored.
SCoreProfileInfo ProbeCoreProfile() {
    SCoreProfileInfo info;
    const CCurrentContextKeeper keeper;
    SHiddenWindow window;
    if (!window.Open(info.reason)) {
        return info;
    }
    // WGL's extension entry points exist only while a context is current.
    const CLegacyContext legacy(window);
    if (!legacy.Current()) {
        info.reason = "the driver made no OpenGL context";
        return info;
    }
    const auto extensionsString = LookUp<ExtensionsString>("wglGetExtensionsStringARB");
    const char* extensions = extensionsString != nullptr ? extensionsString(window.device) : nullptr;
    const auto create = LookUp<CreateContextAttribs>("wglCreateContextAttribsARB");
    // The entry point alone is not enough: it belongs to WGL_ARB_create_context, while the profile
    // mask used below comes with the separate profile extension.
    if (!ListsExtension(extensions, "WGL_ARB_create_context_profile") || create == nullptr) {
        info.reason = "the driver has no WGL_ARB_create_context_profile";
        return info;
    }
    for (const auto& version : kCoreProfileVersions) {
        // Name and value pairs ended by a zero: for version 4.6 they are 0x2091, 4, 0x2092, 6,
        // 0x9126, 1, 0.
        const int attributes[] = {kContextMajorVersion, version[0], kContextMinorVersion,
                                  version[1], kContextProfileMask, kContextCoreProfileBit, 0};
        HGLRC context = create(window.device, nullptr, attributes);
        if (context == nullptr) {
            continue;
        }
        // The strings can be read only while the new context is current. One that cannot be made
        // current leaves `available` false, so it is deleted and the next version is tried.
        if (wglMakeCurrent(window.device, context)) {
            info.available = true;
            info.version = GLString(GL_VERSION);
            info.renderer = GLString(GL_RENDERER);
            wglMakeCurrent(nullptr, nullptr);
        }
        wglDeleteContext(context);
        if (info.available) {
            return info;
        }
    }
    info.reason = "the driver refused every core-profile version from 4.6 to 3.2";
    return info;
}
