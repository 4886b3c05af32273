/*
 * Makes a small window on the X display with a GLX context current on it, for tests that need a
 * real GL driver. Create stores each handle as soon as it has it, and the destructor releases
 * whatever is there, so a Create that fails halfway needs no cleanup of its own.
 */
#include "tests/glload/glx_test_context.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

constexpr int kWindowSize = 16;
// Xvfb resets itself when its last client disconnects and refuses
// connections for a moment meanwhile; tests running side by side meet that.
constexpr int kOpenAttempts = 100;
// With 100 attempts, a display that never opens costs about 100 * 20 ms = 2 seconds of waiting.
constexpr std::chrono::milliseconds kOpenRetryPause(20);

Display* OpenDisplay() {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) {
            return display;
        }
        std::this_thread::sleep_for(kOpenRetryPause);
    }
    return nullptr;
}

}  // namespace

// Zero or null means not created; the destructor relies on it.
struct CGLXTestContext::CHandles {
    Display* display = nullptr;
    Colormap colormap = 0;
    Window window = 0;
    GLXContext context = nullptr;
};

CGLXTestContext::CGLXTestContext() : handles(new CHandles) {}

CGLXTestContext::~CGLXTestContext() {
    CHandles& h = *handles;
    if (h.display == nullptr) {
        return;
    }
    if (h.context != nullptr) {
        // A context that is still current is not destroyed until it is released, so it is released
        // first. The display closes last, since the other calls need it.
        glXMakeCurrent(h.display, None, nullptr);
        glXDestroyContext(h.display, h.context);
    }
    if (h.window != 0) {
        XDestroyWindow(h.display, h.window);
    }
    if (h.colormap != 0) {
        XFreeColormap(h.display, h.colormap);
    }
    XCloseDisplay(h.display);
}

bool CGLXTestContext::Create() {
    CHandles& h = *handles;
    h.display = OpenDisplay();
    if (h.display == nullptr) {
        error = "cannot open the X display (is DISPLAY set?)";
        return false;
    }
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 16, None};
    XVisualInfo* visual = glXChooseVisual(h.display, DefaultScreen(h.display), attributes);
    if (visual == nullptr) {
        error = "no GLX visual";
        return false;
    }
    Window root = RootWindow(h.display, visual->screen);
    h.colormap = XCreateColormap(h.display, root, visual->visual, AllocNone);
    // The chosen visual may differ from the root window's, in which case the window cannot inherit
    // the root's colormap and needs one made for its visual.
    XSetWindowAttributes window{};
    window.colormap = h.colormap;
    h.window = XCreateWindow(h.display, root, 0, 0, kWindowSize, kWindowSize, 0, visual->depth,
                             InputOutput, visual->visual, CWColormap, &window);
    h.context = glXCreateContext(h.display, visual, nullptr, True);
    // Freed before the context is checked, so the failure path does not leak it.
    XFree(visual);
    if (h.context == nullptr) {
        error = "glXCreateContext failed";
        return false;
    }
    if (!glXMakeCurrent(h.display, h.window, h.context)) {
        error = "glXMakeCurrent failed";
        return false;
    }
    return true;
}
