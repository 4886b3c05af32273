// Hidden GL contexts on GLX: a window that is never mapped, on a display
// connection of its own.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "platform/extension_names.h"
#include "platform/gl_hidden_context.h"

namespace {

constexpr int kWindowSize = 16;

// GLX_ARB_create_context and GLX_ARB_create_context_profile names, which
// older glx.h files lack.
constexpr int kContextMajorVersion = 0x2091;
constexpr int kContextMinorVersion = 0x2092;
constexpr int kContextProfileMask = 0x9126;
constexpr int kContextCoreProfileBit = 0x0001;
using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

// Null, which glGetString gives without a current context, becomes an empty string: building a
// std::string from null is undefined.
std::string GLString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// A refused context attribute list is an X error, whose default handler
// ends the process: while one of these lives, errors are only counted.
class CXErrorTrap {
  public:
    // The sync comes before the swap so that errors of earlier requests still go to the previous
    // handler and are not counted as the trap's own. The display must outlive the trap.
    explicit CXErrorTrap(Display* display) : display(display) {
        XSync(display, False);
        errors = 0;
        previous = XSetErrorHandler(Count);
    }
    ~CXErrorTrap() {
        // Errors of requests still under way reach Count here; once the handler is put back they
        // would go to the previous one.
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    // Whether an error arrived since the last call.
    bool Caught() {
        // Xlib queues requests and learns of a refusal only later, so this round trip is what
        // makes the count cover everything sent so far.
        XSync(display, False);
        const bool caught = errors > 0;
        errors = 0;
        return caught;
    }

  private:
    static int Count(Display* /*display*/, XErrorEvent* /*event*/) {
        ++errors;
        return 0;
    }

    // Xlib's handler gets no user pointer and is one per process, hence a static count. Traps must
    // not overlap, since starting one zeroes the count of the other.
    static int errors;
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
};

int CXErrorTrap::errors = 0;

// The display connection, an unmapped window and the frame-buffer
// configuration it was made for.
struct SHiddenWindow {
    Display* display = nullptr;
    Colormap colormap = 0;
    Window window = 0;
    GLXFBConfig config = nullptr;

    // Works after an Open that stopped at any step, because a handle still at its initial value is
    // skipped. The connection goes last, so a context made on it has to be destroyed earlier.
    ~SHiddenWindow() {
        if (display == nullptr) {
            return;
        }
        if (window != 0) {
            XDestroyWindow(display, window);
        }
        if (colormap != 0) {
            XFreeColormap(display, colormap);
        }
        XCloseDisplay(display);
    }

    bool Open(std::string& error) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            error = "cannot open the X display (is DISPLAY set?)";
            return false;
        }
        const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                                  GLX_RGBA_BIT,      GLX_DOUBLEBUFFER, True,
                                  GLX_DEPTH_SIZE,    16,               None};
        int count = 0;
        GLXFBConfig* configs =
            glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
        if (configs == nullptr || count == 0) {
            error = "the X display offers no OpenGL (GLX) configuration";
            return false;
        }
        config = configs[0];
        // Frees only the array; the chosen configuration belongs to the display and stays usable
        // while that is open.
        XFree(configs);
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
        if (visual == nullptr) {
            error = "the X display offers no OpenGL (GLX) visual";
            return false;
        }
        const Window root = RootWindow(display, visual->screen);
        // A window cannot inherit its parent's colormap when its visual differs from the parent's,
        // so one is made for exactly this visual.
        colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        XSetWindowAttributes settings{};
        settings.colormap = colormap;
        window = XCreateWindow(display, root, 0, 0, kWindowSize, kWindowSize, 0, visual->depth,
                               InputOutput, visual->visual, CWColormap, &settings);
        XFree(visual);
        return true;
    }
};

// The context current on this thread when a probe began, made current again
// when it ends.
class CCurrentContextKeeper {
  public:
    CCurrentContextKeeper()
        : display(glXGetCurrentDisplay()),
          draw(glXGetCurrentDrawable()),
          read(glXGetCurrentReadDrawable()),
          context(glXGetCurrentContext()) {}
    ~CCurrentContextKeeper() {
        if (display != nullptr && context != nullptr) {
            glXMakeContextCurrent(display, draw, read, context);
        }
    }

  private:
    Display* display;
    GLXDrawable draw;
    GLXDrawable read;
    GLXContext context;
};

}  // namespace

struct CHiddenGLContext::CHandles {
    SHiddenWindow window;
    GLXContext context = nullptr;
};

CHiddenGLContext::CHiddenGLContext() : handles(new CHandles) {}

// The context is released and destroyed while the display is still open: the window member closes
// it only when `handles` is freed, after this body.
CHiddenGLContext::~CHiddenGLContext() {
    CHandles& h = *handles;
    if (h.context != nullptr) {
        glXMakeCurrent(h.window.display, None, nullptr);
        glXDestroyContext(h.window.display, h.context);
    }
}

// Call it once per object: Open overwrites the handles without releasing earlier ones. After a
// failure the display and window stay until the destructor.
bool CHiddenGLContext::Create() {
    CHandles& h = *handles;
    if (!h.window.Open(error)) {
        return false;
    }
    // A display that refuses the context (an X server without indirect GLX,
    // say) answers with an X error, which must not end the program.
    CXErrorTrap trap(h.window.display);
    h.context = glXCreateNewContext(h.window.display, h.window.config, GLX_RGBA_TYPE, nullptr, True);
    // A non-null context proves nothing yet, since the server's refusal may arrive afterwards;
    // Caught is asked first and clears the count for the glXMakeCurrent check.
    if (trap.Caught() || h.context == nullptr) {
        error = "the driver made no OpenGL context (glXCreateNewContext failed)";
    } else if (!glXMakeCurrent(h.window.display, h.window.window, h.context) || trap.Caught()) {
        error = "the driver's OpenGL context cannot be made current (glXMakeCurrent failed)";
    } else {
        return true;
    }
    // Released while errors are still trapped: the server may refuse that too.
    if (h.context != nullptr) {
        glXMakeCurrent(h.window.display, None, nullptr);
        glXDestroyContext(h.window.display, h.context);
        h.context = nullptr;
    }
    return false;
}

SCoreProfileInfo ProbeCoreProfile() {
    SCoreProfileInfo info;
    // Declared first and so destroyed last: the earlier context comes back only after the probe's
    // trap and window are gone.
    const CCurrentContextKeeper keeper;
    SHiddenWindow window;
    if (!window.Open(info.reason)) {
        return info;
    }
    const char* extensions = glXQueryExtensionsString(window.display, DefaultScreen(window.display));
    const auto create = reinterpret_cast<CreateContextAttribs>(glXGetProcAddressARB(
        reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    // The extension string is checked too, because glXGetProcAddressARB may return a non-null
    // pointer for a function the driver lacks.
    if (!ListsExtension(extensions, "GLX_ARB_create_context_profile") || create == nullptr) {
        info.reason = "the driver has no GLX_ARB_create_context_profile";
        return info;
    }
    CXErrorTrap trap(window.display);
    for (const auto& version : kCoreProfileVersions) {
        // The first turn asks for 4, 6 and the core bit, the next for 4, 5; None ends the list.
        const int attributes[] = {kContextMajorVersion, version[0], kContextMinorVersion,
                                  version[1], kContextProfileMask, kContextCoreProfileBit, None};
        GLXContext context = create(window.display, window.config, nullptr, True, attributes);
        // Caught zeroes the count each turn, so the error that refused 4.6 does not count against
        // 4.5.
        if (trap.Caught() || context == nullptr) {
            if (context != nullptr) {
                glXDestroyContext(window.display, context);
            }
            continue;
        }
        // When this fails, `available` stays false and the loop goes on to the next older version.
        if (glXMakeCurrent(window.display, window.window, context)) {
            info.available = true;
            info.version = GLString(GL_VERSION);
            info.renderer = GLString(GL_RENDERER);
            glXMakeCurrent(window.display, None, nullptr);
        }
        glXDestroyContext(window.display, context);
        if (info.available) {
            return info;
        }
    }
    info.reason = "the driver refused every core-profile version from 4.6 to 3.2";
    return info;
}
