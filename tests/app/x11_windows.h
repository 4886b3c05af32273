// Top-level windows of the test's X server as another client sees them:
// found by title, measured, and asked to close the way a close box asks.
// The X headers stay in the .cpp (their macros clash with GoogleTest's).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CX11Windows {
  public:
    using WindowId = uint64_t;

    CX11Windows();  // connects to $DISPLAY
    ~CX11Windows();
    CX11Windows(const CX11Windows&) = delete;
    CX11Windows& operator=(const CX11Windows&) = delete;

    bool Ok() const;
    // A viewable window titled `title` of the process `pid` (its
    // _NET_WM_PID: tests running side by side share the display), or 0.
    WindowId Find(const std::string& title, long pid);
    // Waits (bounded) for such a window; 0 when none came.
    WindowId WaitFor(const std::string& title, long pid, int timeoutMs);
    // Waits (bounded) until no such window is left.
    bool WaitGone(const std::string& title, long pid, int timeoutMs);
    bool Size(WindowId window, int& width, int& height);
    // Sends WM_DELETE_WINDOW through WM_PROTOCOLS, as a window manager does
    // when the user clicks the close box.
    void RequestClose(WindowId window);

  private:
    struct SState;
    std::unique_ptr<SState> state;
};
