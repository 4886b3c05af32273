// One person at one computer: a private X display, the real program started
// on it with chosen settings, and the steps a user takes with mouse and
// keyboard. Window titles are the program's own; button positions are taken
// from the window's size, as the layout puts them (see the .cpp).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/xvfb_display.h"
#include "tests/support/desktop_driver.h"
#include "tests/support/program_process.h"

// Title patterns (extended regular expressions) of the program's windows.
extern const char kMainWindowTitle[];
extern const char kLoginTitle[];
extern const char kMessageTitle[];
extern const char kSettingsMissingTitle[];
extern const char kWaitTitle[];

// The ways a person ends a wait: the Cancel button, Escape, the close box.
enum class EWaitCancel { kButton, kEscape, kCloseBox };

// Time limits; generous, because the sanitizer-free build still shares two
// cores with other tests, but each bounds a hang.
constexpr int kWindowTimeoutMs = 20000;
constexpr int kRunTimeoutMs = 60000;
constexpr int kExitTimeoutMs = 15000;

struct CProgramSettings {
    std::string apiUrl;
    std::string appKey;
    std::string signingSecret;
    std::string caFile;  // GLOAMTEST_CA_FILE; empty leaves it unset
    // Mesa's overrides; empty leaves the variable unset.
    std::string glVersionOverride;
    std::string extensionOverride;
};

class CUserSession {
  public:
    CUserSession() = default;
    // Kills the program if it still runs, stops the display and removes the
    // home folder.
    ~CUserSession();
    CUserSession(const CUserSession&) = delete;
    CUserSession& operator=(const CUserSession&) = delete;

    // Starts a display and the program on it with a fresh, empty home folder
    // (no settings file) and `settings` in its environment; waits for the
    // main window. False with Error() on any failure.
    bool Start(const std::string& programPath, const CProgramSettings& settings);

    const std::string& Error() const { return error; }
    const std::string& DisplayName() const { return display.Name(); }
    // The program's home folder.
    const std::string& Home() const { return home; }
    WindowId MainWindow() const { return mainWindow; }
    // Valid after a successful Start.
    const CDesktopDriver& Desktop() const { return *desktop; }
    // All the program has written to standard output and standard error.
    std::string ProgramOutput() const;
    // The steps taken so far, one line each with the seconds since Start,
    // for failure messages.
    const std::string& Steps() const { return steps; }
    void Note(const std::string& step);

    // Clicks "Test!".
    bool PressTest();
    // Clicks "Test!" until a login dialog shows, and returns it (0 when none
    // shows within the limit). The button stays off until the previous run
    // has ended, a moment after its report was stored, so a click in between
    // is lost; a click while a run goes on does nothing.
    WindowId PressTestUntilLogin(int timeoutMs = kWindowTimeoutMs);
    // Waits for a login dialog other than `previous`; 0 when none appears.
    WindowId WaitForLogin(WindowId previous = 0, int timeoutMs = kWindowTimeoutMs);
    // Types into the login dialog and presses Enter: the user name (skipped
    // when empty, to keep what the field holds), Tab, the password. True
    // when the dialog then closes; when Enter leaves it open, OK is clicked
    // and EnterIgnored() tells.
    bool SignIn(WindowId login, const std::string& userName, const std::string& password);
    bool EnterIgnored() const { return enterIgnored; }
    // Clicks the login dialog's Cancel button; true when the dialog closes.
    bool CancelLogin(WindowId login);
    // Waits for the "Message" box and presses Enter on it (its OK button);
    // true when it appeared and closed.
    bool AcknowledgeMessage();
    // Waits for the waiting window of a sign-in or a report; 0 when none.
    WindowId WaitForWaitWindow(int timeoutMs = kWindowTimeoutMs);
    // Cancels the wait in `window` as told; true when the window goes.
    bool CancelWait(WindowId window, EWaitCancel how);
    // Gives `window` the focus and presses the keys (xdotool names) there.
    bool PressKeys(WindowId window, const std::vector<std::string>& keys);
    // Closes `window` as a window manager's close box does.
    bool Close(WindowId window);
    // Waits for the program to end; true with its exit code when it did.
    bool WaitForExit(int& exitCode, int timeoutMs = kExitTimeoutMs);

  private:
    bool Fail(const std::string& what);

    CXvfbDisplay display;
    std::unique_ptr<CDesktopDriver> desktop;  // made once the display runs
    CProgramProcess program;
    std::string home;
    std::string outputPath;
    WindowId mainWindow = 0;
    bool enterIgnored = false;
    std::string steps;
    std::chrono::steady_clock::time_point started;
    std::string error;
};
