/*
 * Each action runs one or more xdotool commands as child processes through RunProcess; only the
 * close request talks to the X server directly. FindWindows asks for window ids by class and then
 * for each title, and the two wait methods repeat it under WaitUntil. A failed command or close
 * request leaves its reason in lastError, which a later success does not clear.
 */
#include "tests/support/desktop_driver.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"

namespace {

constexpr int kCommandTimeoutMs = 10000;
// The class name (WM_CLASS) of every top-level window of the program.
const char kProgramClass[] = "^gloamtest$";
// Between typed keys: GTK reads the keyboard map per key event, and a burst
// of synthetic events faster than that can reach the entry out of order.
constexpr int kTypeDelayMs = 15;

std::vector<WindowId> ParseIds(const std::string& text) {
    std::vector<WindowId> ids;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        ids.push_back(std::strtoul(word.c_str(), nullptr, 10));
    }
    return ids;
}

}  // namespace

bool CDesktopDriver::Xdotool(const std::vector<std::string>& args, std::string* out) const {
    // RunProcess needs a program path, so env looks up xdotool on PATH; it also sets DISPLAY for
    // this one command without touching the test's environment.
    std::vector<std::string> argv = {"/usr/bin/env", "DISPLAY=" + display, "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    CProcessResult result;
    bool ran = RunProcess(argv, "", result, kCommandTimeoutMs);
    // The output is handed over even when the command failed, so a caller that ignores the result
    // still gets what was printed.
    if (out != nullptr) {
        *out = result.out;
    }
    if (!ran || result.exitCode != 0) {
        lastError = "xdotool " + (args.empty() ? std::string() : args[0]) + ": exit " +
                    std::to_string(result.exitCode) + " " + result.err;
        return false;
    }
    return true;
}

std::vector<WindowId> CDesktopDriver::FindWindows(const std::string& titlePattern) const {
    // Top-level windows carry the program's class; their titles are matched
    // here, since some (GTK's message boxes) have an empty one.
    std::string out;
    // xdotool search ends with 1 when nothing matches: an empty list.
    Xdotool({"search", "--onlyvisible", "--classname", kProgramClass}, &out);
    // The pattern may match anywhere in a title: "Log" also finds "Login", while "^Log$" does not.
    const std::regex title(titlePattern, std::regex::extended);
    std::vector<WindowId> found;
    for (WindowId id : ParseIds(out)) {
        std::string name;
        // A window that closed between the search and this query makes the command fail and is
        // left out.
        if (Xdotool({"getwindowname", std::to_string(id)}, &name)) {
            // The printed line ends with a newline, which has to go or "^$" would not match an
            // empty title.
            if (!name.empty() && name.back() == '\n') {
                name.pop_back();
            }
            if (std::regex_search(name, title)) {
                found.push_back(id);
            }
        }
    }
    return found;
}

WindowId CDesktopDriver::WaitForWindow(const std::string& titlePattern, int timeoutMs,
                                       WindowId other) const {
    WindowId found = 0;
    // The outcome of the wait is not needed, since `found` stays 0 unless a window turned up. The
    // default `other` of 0 excludes nothing, as no window has that id.
    WaitUntil(
        [&] {
            for (WindowId id : FindWindows(titlePattern)) {
                if (id != other) {
                    found = id;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool CDesktopDriver::WaitForWindowGone(const std::string& titlePattern, WindowId window,
                                       int timeoutMs) const {
    // Window and title are checked together, so a window that stays open under a title that no
    // longer matches counts as gone too.
    return WaitUntil(
        [&] {
            const std::vector<WindowId> ids = FindWindows(titlePattern);
            return std::find(ids.begin(), ids.end(), window) == ids.end();
        },
        timeoutMs);
}

bool CDesktopDriver::Size(WindowId window, int& width, int& height) const {
    std::string out;
    if (!Xdotool({"getwindowgeometry", "--shell", std::to_string(window)}, &out)) {
        return false;
    }
    // A line missing from the output leaves its value at -1, which the final check turns into
    // false. From "WIDTH=640" the text after the first 6 characters gives 640.
    width = height = -1;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 6, "WIDTH=") == 0) {
            width = std::atoi(line.c_str() + 6);
        } else if (line.compare(0, 7, "HEIGHT=") == 0) {
            height = std::atoi(line.c_str() + 7);
        }
    }
    return width > 0 && height > 0;
}

bool CDesktopDriver::Focus(WindowId window) const {
    return Xdotool({"windowfocus", "--sync", std::to_string(window)});
}

bool CDesktopDriver::Click(WindowId window, int x, int y) const {
    // Move and click are chained in one xdotool run, so the click follows the move without a
    // second process start.
    return Xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x),
                    std::to_string(y), "click", "1"});
}

bool CDesktopDriver::Type(const std::string& text) const {
    // The "--" ends the options, so text that starts with a dash is typed instead of being parsed.
    return Xdotool({"type", "--delay", std::to_string(kTypeDelayMs), "--", text});
}

bool CDesktopDriver::Key(const std::string& keyName) const {
    return Xdotool({"key", keyName});
}

bool CDesktopDriver::RequestClose(WindowId window) const {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        lastError = "cannot open display " + display;
        return false;
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    // Format 32 selects the `long` members of the event data, which carry the protocol atom and
    // the time stamp.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    Status sent = XSendEvent(x, window, False, NoEventMask, &event);
    // Pushes the queued event out and waits until the server has handled it, before the connection
    // closes.
    XSync(x, False);
    XCloseDisplay(x);
    if (sent == 0) {
        lastError = "XSendEvent failed";
    }
    // True means that the request was sent, not that the window closed; WaitForWindowGone can
    // check that.
    return sent != 0;
}
