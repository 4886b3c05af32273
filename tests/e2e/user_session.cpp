#include "tests/e2e/user_session.h"

#include <cstdio>
#include <filesystem>

#include "tests/support/temp_folder.h"

const char kMainWindowTitle[] = "^Harrowfield Awesome Duskward Compatibility Checker \\(tm\\)$";
const char kLoginTitle[] = "^Login$";
// wxGTK leaves a message box captioned "Message" (the toolkit's default
// caption) without a title.
const char kMessageTitle[] = "^$";
const char kSettingsMissingTitle[] = "^Settings missing$";
const char kWaitTitle[] = "^Please wait$";

namespace {

// "Test!" spans the main window's width below the notebook, inside a 5 px
// border: a point this far above the bottom edge is on the button whatever
// page is shown.
constexpr int kTestButtonFromBottom = 22;
// The login dialog's buttons sit at its bottom right in GTK's order (Cancel,
// then OK), each about 85 px wide; Cancel's middle is this far from the
// dialog's right edge and bottom.
constexpr int kCancelFromRight = 151;
constexpr int kOkFromRight = 59;
constexpr int kButtonFromBottom = 23;
// The waiting window's one button sits at its bottom right inside a 12 px
// border.
constexpr int kWaitCancelFromRight = 50;
constexpr int kWaitCancelFromBottom = 28;
// A confirmed dialog closes at once; this only bounds waiting for one that
// ignored the key.
constexpr int kEnterTimeoutMs = 3000;
// The variables that could point the program elsewhere or change its GL.
const char* const kInheritedSettings[] = {
    "GLOAMTEST_API_URL",
    "GLOAMTEST_APP_KEY",
    "GLOAMTEST_SIGNING_SECRET",
    "MESA_GL_VERSION_OVERRIDE",
    "MESA_EXTENSION_OVERRIDE",
    "XAUTHORITY",
    "XDG_CONFIG_HOME",
    "WAYLAND_DISPLAY",
    "GLOAMTEST_CA_FILE",
    "SSL_CERT_FILE",
    "SSL_CERT_DIR",
};

}  // namespace

CUserSession::~CUserSession() {
    program.Kill();
    display.Stop();
    if (!home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
}

bool CUserSession::Fail(const std::string& what) {
    error = what;
    Note("failed: " + what);
    return false;
}

void CUserSession::Note(const std::string& step) {
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "%7.2f s  ", seconds);
    steps += stamp + step + "\n";
}

std::string CUserSession::ProgramOutput() const {
    return outputPath.empty() ? std::string() : ReadWholeFile(outputPath);
}

bool CUserSession::Start(const std::string& programPath, const CProgramSettings& settings) {
    started = std::chrono::steady_clock::now();
    home = MakeTempFolder("gloamtest-e2e");
    if (home.empty()) {
        return Fail("cannot create a home folder");
    }
    outputPath = home + "/program-output.txt";
    if (!display.Start()) {
        return Fail(display.Error());
    }
    desktop.reset(new CDesktopDriver(display.Name()));

    CChildEnvironment environment;
    environment.unset.assign(std::begin(kInheritedSettings), std::end(kInheritedSettings));
    environment.set["DISPLAY"] = display.Name();
    // An empty home: no settings file of the person running the tests.
    environment.set["HOME"] = home;
    environment.set["XDG_CONFIG_HOME"] = home + "/.config";
    // No accessibility bus: without a session bus GTK would wait for it.
    environment.set["NO_AT_BRIDGE"] = "1";
    environment.set["GDK_BACKEND"] = "x11";
    environment.set["GLOAMTEST_API_URL"] = settings.apiUrl;
    environment.set["GLOAMTEST_APP_KEY"] = settings.appKey;
    environment.set["GLOAMTEST_SIGNING_SECRET"] = settings.signingSecret;
    if (!settings.caFile.empty()) {
        environment.set["GLOAMTEST_CA_FILE"] = settings.caFile;
    }
    if (!settings.glVersionOverride.empty()) {
        environment.set["MESA_GL_VERSION_OVERRIDE"] = settings.glVersionOverride;
    }
    if (!settings.extensionOverride.empty()) {
        environment.set["MESA_EXTENSION_OVERRIDE"] = settings.extensionOverride;
    }
    if (!program.Start(programPath, environment, outputPath)) {
        return Fail("cannot start " + programPath);
    }
    Note("program started on " + display.Name());
    mainWindow = desktop->WaitForWindow(kMainWindowTitle, kWindowTimeoutMs);
    if (mainWindow == 0) {
        return Fail("the main window did not appear; the program wrote:\n" + ProgramOutput());
    }
    Note("main window shown");
    return true;
}

bool CUserSession::PressTest() {
    int width = 0, height = 0;
    if (!desktop->Size(mainWindow, width, height)) {
        return Fail(desktop->LastError());
    }
    if (!desktop->Click(mainWindow, width / 2, height - kTestButtonFromBottom)) {
        return Fail(desktop->LastError());
    }
    Note("clicked Test!");
    return true;
}

WindowId CUserSession::PressTestUntilLogin(int timeoutMs) {
    constexpr int kRetryMs = 1000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (!PressTest()) {
            return 0;
        }
        const WindowId login = desktop->WaitForWindow(kLoginTitle, kRetryMs);
        if (login != 0) {
            Note("login dialog shown");
            return login;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    Note("no login dialog");
    return 0;
}

WindowId CUserSession::WaitForLogin(WindowId previous, int timeoutMs) {
    WindowId login = desktop->WaitForWindow(kLoginTitle, timeoutMs, previous);
    Note(login != 0 ? "login dialog shown" : "no login dialog");
    return login;
}

bool CUserSession::SignIn(WindowId login, const std::string& userName,
                          const std::string& password) {
    // The user-name field has the focus when the dialog opens.
    if (!desktop->Focus(login)) {
        return Fail(desktop->LastError());
    }
    if (!userName.empty() && !desktop->Type(userName)) {
        return Fail(desktop->LastError());
    }
    if (!desktop->Key("Tab") || !desktop->Type(password) || !desktop->Key("Return")) {
        return Fail(desktop->LastError());
    }
    Note("typed into the login dialog, pressed Enter");
    if (desktop->WaitForWindowGone(kLoginTitle, login, kEnterTimeoutMs)) {
        Note("login dialog closed");
        return true;
    }
    // Enter did nothing: note it, and go on with the OK button, so that the
    // rest of the run is still tested.
    enterIgnored = true;
    int width = 0, height = 0;
    if (!desktop->Size(login, width, height) ||
        !desktop->Click(login, width - kOkFromRight, height - kButtonFromBottom)) {
        return Fail(desktop->LastError());
    }
    if (!desktop->WaitForWindowGone(kLoginTitle, login, kWindowTimeoutMs)) {
        return Fail("neither Enter nor OK closed the login dialog");
    }
    Note("Enter was ignored; clicked OK, login dialog closed");
    return true;
}

bool CUserSession::CancelLogin(WindowId login) {
    int width = 0, height = 0;
    if (!desktop->Size(login, width, height) ||
        !desktop->Click(login, width - kCancelFromRight, height - kButtonFromBottom)) {
        return Fail(desktop->LastError());
    }
    if (!desktop->WaitForWindowGone(kLoginTitle, login, kWindowTimeoutMs)) {
        return Fail("Cancel did not close the login dialog");
    }
    Note("clicked Cancel, login dialog closed");
    return true;
}

bool CUserSession::AcknowledgeMessage() {
    WindowId message = desktop->WaitForWindow(kMessageTitle, kWindowTimeoutMs);
    if (message == 0) {
        return Fail("no \"Message\" box appeared");
    }
    if (!desktop->Focus(message) || !desktop->Key("Return")) {
        return Fail(desktop->LastError());
    }
    if (!desktop->WaitForWindowGone(kMessageTitle, message, kWindowTimeoutMs)) {
        return Fail("Enter did not close the \"Message\" box");
    }
    Note("message box closed with Enter");
    return true;
}

WindowId CUserSession::WaitForWaitWindow(int timeoutMs) {
    const WindowId window = desktop->WaitForWindow(kWaitTitle, timeoutMs);
    Note(window != 0 ? "waiting window shown" : "no waiting window");
    return window;
}

bool CUserSession::CancelWait(WindowId window, EWaitCancel how) {
    int width = 0, height = 0;
    bool sent = false;
    switch (how) {
        case EWaitCancel::kButton:
            sent = desktop->Size(window, width, height) &&
                   desktop->Click(window, width - kWaitCancelFromRight,
                                  height - kWaitCancelFromBottom);
            break;
        case EWaitCancel::kEscape:
            sent = desktop->Focus(window) && desktop->Key("Escape");
            break;
        case EWaitCancel::kCloseBox:
            sent = desktop->RequestClose(window);
            break;
    }
    if (!sent) {
        return Fail(desktop->LastError());
    }
    if (!desktop->WaitForWindowGone(kWaitTitle, window, kWindowTimeoutMs)) {
        return Fail("the waiting window stayed after the cancel");
    }
    Note("wait cancelled, waiting window gone");
    return true;
}

bool CUserSession::PressKeys(WindowId window, const std::vector<std::string>& keys) {
    if (!desktop->Focus(window)) {
        return Fail(desktop->LastError());
    }
    for (const std::string& key : keys) {
        if (!desktop->Key(key)) {
            return Fail(desktop->LastError());
        }
    }
    Note("pressed " + std::to_string(keys.size()) + " keys");
    return true;
}

bool CUserSession::Close(WindowId window) {
    if (!desktop->RequestClose(window)) {
        return Fail(desktop->LastError());
    }
    Note("sent WM_DELETE_WINDOW");
    return true;
}

bool CUserSession::WaitForExit(int& exitCode, int timeoutMs) {
    if (!program.WaitForExit(timeoutMs, exitCode)) {
        return Fail("the program did not end");
    }
    Note("program ended with exit code " + std::to_string(exitCode));
    return true;
}
