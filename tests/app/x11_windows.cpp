/*
 * Finds another client's window by walking the X window tree from the root, comparing title and
 * process id, then measures it or asks it to close. The waiting methods poll the same search, so
 * each look starts again from the current tree. All calls share the one display connection opened
 * in the constructor, so Ok() must be true before any other method is used.
 */
#include "tests/app/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace {

constexpr int kPollMs = 50;

std::string TitleOf(Display* display, Window window) {
    XTextProperty property;
    if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) {
        return std::string();
    }
    std::string title;
    char** list = nullptr;
    int count = 0;
    // Converts whatever encoding the property carries to UTF-8, so the result can be compared byte
    // for byte with the wanted title.
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) == Success && count > 0) {
        title = list[0];
    }
    if (list != nullptr) {
        XFreeStringList(list);
    }
    XFree(property.value);
    return title;
}

long PidOf(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Stays -1 when the property is missing or malformed, so such a window matches no real process
    // id.
    long pid = -1;
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        // Xlib hands back format 32 items as C longs, even where a long has 64 bits.
        pid = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// Depth first, the window itself before its children. The descent matters because a window manager
// may wrap a client's window in a frame, which puts it below the root's direct children.
Window Search(Display* display, Window window, const std::string& title, long pid) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable && TitleOf(display, window) == title &&
        PidOf(display, window) == pid) {
        return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        found = Search(display, children[i], title, pid);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

}  // namespace

struct CX11Windows::SState {
    Display* display = nullptr;
};

CX11Windows::CX11Windows() : state(new SState) {
    state->display = XOpenDisplay(nullptr);
}

CX11Windows::~CX11Windows() {
    if (state->display != nullptr) {
        XCloseDisplay(state->display);
    }
}

bool CX11Windows::Ok() const {
    return state->display != nullptr;
}

CX11Windows::WindowId CX11Windows::Find(const std::string& title, long pid) {
    return Search(state->display, DefaultRootWindow(state->display), title, pid);
}

CX11Windows::WindowId CX11Windows::WaitFor(const std::string& title, long pid, int timeoutMs) {
    // Looks before sleeping, so a timeout of 0 still gets one look. With 120 the looks come at 0,
    // 50 and 100; search time is not counted.
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        if (const WindowId window = Find(title, pid)) {
            return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return 0;
}

bool CX11Windows::WaitGone(const std::string& title, long pid, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        if (Find(title, pid) == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return false;
}

// On failure width and height are left untouched.
bool CX11Windows::Size(WindowId window, int& width, int& height) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(state->display, static_cast<Window>(window), &attributes) == 0) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}

void CX11Windows::RequestClose(WindowId window) {
    Display* display = state->display;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display, static_cast<Window>(window), False, NoEventMask, &event);
    // XSendEvent only queues the request; without the flush it could sit in the buffer while the
    // caller waits.
    XFlush(display);
}
