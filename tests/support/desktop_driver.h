// Drives windows on one X display from outside, as a person would: find a
// window by its title, click at a point of it, type, press keys, and ask a
// window to close the way a window manager's close button does. Finding and
// input go through xdotool; the close request is sent with Xlib.
#pragma once

#include <string>
#include <vector>

using WindowId = unsigned long;

class CDesktopDriver {
  public:
    explicit CDesktopDriver(const std::string& displayName) : display(displayName) {}

    // The program's mapped top-level windows whose title matches the POSIX
    // extended regular expression.
    std::vector<WindowId> FindWindows(const std::string& titlePattern) const;
    // Waits for a mapped window with a matching title other than `other`;
    // 0 when none appears within `timeoutMs`.
    WindowId WaitForWindow(const std::string& titlePattern, int timeoutMs,
                           WindowId other = 0) const;
    // Waits until `window` is no longer mapped with a matching title.
    bool WaitForWindowGone(const std::string& titlePattern, WindowId window, int timeoutMs) const;

    bool Size(WindowId window, int& width, int& height) const;
    // Gives `window` the keyboard focus (there is no window manager to do it).
    bool Focus(WindowId window) const;
    // Moves the pointer to (x, y) inside `window` and clicks the left button.
    bool Click(WindowId window, int x, int y) const;
    // Types `text` into the focused window, one key at a time.
    bool Type(const std::string& text) const;
    // Presses one key, named as xdotool names keys ("Return", "Tab").
    bool Key(const std::string& keyName) const;
    // A WM_PROTOCOLS client message with WM_DELETE_WINDOW: the request a
    // window manager sends when the user clicks a window's close box.
    bool RequestClose(WindowId window) const;

    // What the last failed xdotool command printed, for failure messages.
    const std::string& LastError() const { return lastError; }

  private:
    bool Xdotool(const std::vector<std::string>& args, std::string* out = nullptr) const;

    std::string display;
    mutable std::string lastError;
};
