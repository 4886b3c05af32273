// The real program, started as its own process against the real reference
// server, driven from outside with mouse and keyboard as a person would.
// Each case runs on a private X display and ends in bounded time: every wait
// has a limit, and the session and server stop their processes when the
// case ends, passed or failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "net/http_failure.h"
#include "platform/socket.h"
#include "platform/testing/loopback_server.h"
#include "tests/e2e/user_session.h"
#include "tests/glload/mesa_child.h"
#include "tests/support/closed_port.h"
#include "tests/support/host_name.h"
#include "tests/support/reference_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_name.h"
#include "tests/support/wait_until.h"
#include "util/flat_json.h"

namespace {

// A dialog that is not coming back has surely not come back after this long.
constexpr int kNoDialogWaitMs = 3000;

// The members of a report, in the order the program writes them.
const char* const kReportMembers[] = {"glVersion",  "glRenderer",   "glVendor",
                                      "glPlatform", "glExtensions", "glPlatformExtensions",
                                      "hostName"};

// The end of a long text, for failure messages.
std::string Tail(const std::string& text) {
    constexpr size_t kTailBytes = 4000;
    return text.size() <= kTailBytes ? text : text.substr(text.size() - kTailBytes);
}

int CountLines(const std::string& log, const std::string& part) {
    int count = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class EndToEnd : public ::testing::Test {
  protected:
    explicit EndToEnd(const CReferenceServerOptions& options = CReferenceServerOptions())
        : server(options) {}

    void SetUp() override { ASSERT_TRUE(server.Ready()) << server.Error(); }
    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "steps:\n"
                      << session.Steps() << "server log:\n"
                      << server.Log() << "program output (last part):\n"
                      << Tail(session.ProgramOutput());
        }
    }

    CProgramSettings Settings() const {
        CProgramSettings settings;
        settings.apiUrl = server.BaseUrl();
        settings.appKey = server.AppKey();
        settings.signingSecret = server.Secret();
        return settings;
    }
    // Waits until the server holds `count` reports.
    bool WaitForReports(size_t count) {
        if (!WaitUntil([&] { return server.Reports().size() >= count; }, kRunTimeoutMs)) {
            session.Note("no report stored");
            return false;
        }
        session.Note("report stored");
        return true;
    }
    // Closes the main window and expects the program to end normally.
    void CloseProgram() {
        EXPECT_FALSE(session.EnterIgnored()) << "Enter in the login dialog did not press OK";
        ASSERT_TRUE(session.Close(session.MainWindow())) << session.Error();
        int exitCode = -1;
        ASSERT_TRUE(session.WaitForExit(exitCode)) << session.Error();
        EXPECT_EQ(0, exitCode);
    }
    // Neither the signing secret nor the password shows in what the program
    // writes to its output streams.
    void ExpectNoSecretInOutput() const {
        std::string output = session.ProgramOutput();
        EXPECT_EQ(std::string::npos, output.find(server.Secret())) << "the signing secret";
        EXPECT_EQ(std::string::npos, output.find(server.Password())) << "the password";
    }

    CReferenceServer server;
    CUserSession session;
};

}  // namespace

TEST_F(EndToEnd, WindowManagerCloseEndsTheProgram) {
    ASSERT_TRUE(session.Start(GLOAMTEST_PROGRAM_PATH, Settings())) << session.Error();
    int width = 0;
    int height = 0;
    ASSERT_TRUE(session.Desktop().Size(session.MainWindow(), width, height));
    EXPECT_EQ(400, width);
    EXPECT_EQ(145, height);
    // With both settings present nothing is explained: a missing setting is
    // written to standard error before the main window can be shown.
    EXPECT_EQ(std::string::npos, session.ProgramOutput().find("GLOAMTEST_APP_KEY"));
    CloseProgram();
    EXPECT_TRUE(session.Desktop().FindWindows(kMainWindowTitle).empty());
    EXPECT_TRUE(session.Desktop().FindWindows(kSettingsMissingTitle).empty());
    EXPECT_EQ(0, CountLines(server.Log(), "/api/login"));
    ExpectNoSecretInOutput();
}

TEST_F(EndToEnd, MissingKeyAndSecretAreExplainedAndTheWindowStillOpens) {
    CProgramSettings settings = Settings();
    settings.appKey.clear();
    settings.signingSecret.clear();
    ASSERT_TRUE(session.Start(GLOAMTEST_PROGRAM_PATH, settings)) << session.Error();
    const WindowId message =
        session.Desktop().WaitForWindow(kSettingsMissingTitle, kWindowTimeoutMs);
    ASSERT_NE(0u, message) << "no explanation of the missing settings";
    const std::string output = session.ProgramOutput();
    EXPECT_NE(std::string::npos, output.find("application key")) << output;
    EXPECT_NE(std::string::npos, output.find("signing secret")) << output;
    EXPECT_NE(std::string::npos, output.find("GLOAMTEST_APP_KEY")) << output;
    EXPECT_NE(std::string::npos, output.find(session.Home() + "/.config/gloamtest/gloamtest.conf"))
        << output;

    // The explanation is dismissed, then the program closes as usual.
    ASSERT_TRUE(session.Close(message)) << session.Error();
    ASSERT_TRUE(
        session.Desktop().WaitForWindowGone(kSettingsMissingTitle, message, kWindowTimeoutMs));
    // The main window takes input again once the message's modal loop has
    // returned, a moment after the message window went away: ask again
    // until it goes.
    constexpr int kCloseAttempts = 10;
    constexpr int kCloseRetryMs = 500;
    bool closed = false;
    for (int attempt = 0; attempt < kCloseAttempts && !closed; ++attempt) {
        ASSERT_TRUE(session.Close(session.MainWindow())) << session.Error();
        closed = session.Desktop().WaitForWindowGone(kMainWindowTitle, session.MainWindow(),
                                                     kCloseRetryMs);
    }
    EXPECT_TRUE(closed) << "the main window did not close";
    int exitCode = -1;
    ASSERT_TRUE(session.WaitForExit(exitCode)) << session.Error();
    EXPECT_EQ(0, exitCode);
}

TEST_F(EndToEnd, WrongPasswordThenRightOneAsksOnceMoreAndCompletesTheRun) {
    ASSERT_TRUE(session.Start(GLOAMTEST_PROGRAM_PATH, Settings())) << session.Error();
    ASSERT_TRUE(session.PressTest()) << session.Error();
    WindowId first = session.WaitForLogin();
    ASSERT_NE(0u, first) << "no login dialog after Test!";
    ASSERT_TRUE(session.SignIn(first, server.User(), "not the password")) << session.Error();

    // The dialog comes back, with no message in between. Only the password
    // is typed now: the run completes only if the user name was kept.
    WindowId second = session.WaitForLogin(first);
    ASSERT_NE(0u, second) << "the login dialog did not come back";
    EXPECT_TRUE(session.Desktop().FindWindows(kMessageTitle).empty());
    ASSERT_TRUE(session.SignIn(second, "", server.Password())) << session.Error();

    ASSERT_TRUE(WaitForReports(1)) << "no report stored; server log:\n" << server.Log();
    EXPECT_EQ(0u, session.WaitForLogin(0, kNoDialogWaitMs)) << "a third login dialog";
    std::vector<CReportRow> reports = server.Reports();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(server.User(), reports[0].userName);
    std::string log = server.Log();
    EXPECT_GE(CountLines(log, "POST /api/login 401"), 1) << log;
    EXPECT_EQ(1, CountLines(log, "POST /api/login 200")) << log;
    EXPECT_EQ(1, CountLines(log, "POST /api/glStats 200")) << log;
    ExpectNoSecretInOutput();
    EXPECT_EQ(std::string::npos, session.ProgramOutput().find("Gtk-CRITICAL"))
        << "the toolkit complained while the log filled";
    CloseProgram();
}

namespace {

// The reference server over HTTPS with the good test certificate; the
// program trusts the test CA through GLOAMTEST_CA_FILE.
class EndToEndHttps : public EndToEnd {
  protected:
    EndToEndHttps() : EndToEnd(TlsOptions()) {}

    static CReferenceServerOptions TlsOptions() {
        CReferenceServerOptions options;
        options.tlsCertificate = ETestCertificate::kGood;
        return options;
    }
};

}  // namespace

TEST_F(EndToEndHttps, AWholeRunOverVerifiedHttpsStoresTheReport) {
    CProgramSettings settings = Settings();
    settings.caFile = CTestCertificates::Shared().CaFile();
    ASSERT_EQ(0u, settings.apiUrl.rfind("https://", 0)) << settings.apiUrl;
    ASSERT_TRUE(session.Start(GLOAMTEST_PROGRAM_PATH, settings)) << session.Error();
    ASSERT_TRUE(session.PressTest()) << session.Error();
    WindowId login = session.WaitForLogin();
    ASSERT_NE(0u, login) << "no login dialog after Test!";
    ASSERT_TRUE(session.SignIn(login, server.User(), server.Password())) << session.Error();
    ASSERT_TRUE(WaitForReports(1)) << "no report stored; server log:\n" << server.Log();
    const std::string log = server.Log();
    EXPECT_EQ(1, CountLines(log, "POST /api/login 200")) << log;
    EXPECT_EQ(1, CountLines(log, "POST /api/glStats 200")) << log;
    EXPECT_NE(std::string::npos, session.ProgramOutput().find("Loading: https://localhost:"));
    EXPECT_EQ(std::string::npos, session.ProgramOutput().find("unencrypted"));
    ExpectNoSecretInOutput();
    CloseProgram();
}

TEST_F(EndToEnd, SecondRunAsksAgainAndReportsTheSame) {
    ASSERT_TRUE(session.Start(GLOAMTEST_PROGRAM_PATH, Settings())) << session.Error();
    for (size_t run = 1; run <= 2; ++run) {
        // Each run signs in anew.
        WindowId login = session.PressTestUntilLogin();
        ASSERT_NE(0u, login) << "no login dialog in run " << run << "\n" << session.Error();
        ASSERT_TRUE(session.SignIn(login, server.User(), server.Password())) << session.Error();
        ASSERT_TRUE(WaitForReports(run)) << "run " << run;
    }
    std::vector<CReportRow> reports = server.Reports();
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(reports[0].document, reports[1].document);
    EXPECT_EQ(2, CountLines(server.Log(), "POST /api/login 200"));
    CloseProgram();
}

TEST_F(EndToEnd, CancelShowsLoginFailedAndReportsNothing) {
    ASSERT_TRUE(session.Start(GLOAMTEST_PROGRAM_PATH, Settings())) << session.Error();
    ASSERT_TRUE(session.PressTest()) << session.Error();
    WindowId login = session.WaitForLogin();
    ASSERT_NE(0u, login) << "no login dialog after Test!";
    ASSERT_TRUE(session.CancelLogin(login)) << session.Error();
    ASSERT_TRUE(session.AcknowledgeMessage()) << session.Error();

    EXPECT_EQ(0u, session.WaitForLogin(0, kNoDialogWaitMs)) << "the run went on after Cancel";
    EXPECT_TRUE(server.Reports().empty());
    std::string log = server.Log();
    EXPECT_EQ(0, CountLines(log, "/api/login")) << log;
    EXPECT_EQ(0, CountLines(log, "/api/glStats")) << log;
    CloseProgram();
}

TEST_F(EndToEnd, UnreachableServerAsksAgainAndTheProgramStillCloses) {
    CClosedPort closed;
    ASSERT_NE(0, closed.Port());
    CProgramSettings settings = Settings();
    settings.apiUrl = closed.Url("/api/");
    ASSERT_TRUE(session.Start(GLOAMTEST_PROGRAM_PATH, settings)) << session.Error();
    ASSERT_TRUE(session.PressTest()) << session.Error();
    WindowId first = session.WaitForLogin();
    ASSERT_NE(0u, first) << "no login dialog after Test!";
    ASSERT_TRUE(session.SignIn(first, server.User(), server.Password())) << session.Error();

    WindowId second = session.WaitForLogin(first);
    ASSERT_NE(0u, second) << "the login dialog did not come back";
    // The dialog's close box gives up like Cancel does.
    ASSERT_TRUE(session.Close(second)) << session.Error();
    ASSERT_TRUE(session.AcknowledgeMessage()) << session.Error();
    EXPECT_TRUE(server.Reports().empty());
    CloseProgram();
}

// A server that takes connections and never says a word: its listening
// socket is never accepted from, so connections wait in its backlog.
class SilentServer : public EndToEnd {
  protected:
    SilentServer() : listener(platform::ListenLoopback(0, port)) {}
    ~SilentServer() override { platform::CloseSocket(listener); }

    // Starts the program against the silent server, presses Test! and signs
    // in; the sign-in then waits. Returns the login dialog that was used.
    WindowId StartAndSignIn() {
        EXPECT_NE(platform::kInvalidSocket, listener);
        CProgramSettings settings = Settings();
        settings.apiUrl = "http://127.0.0.1:" + std::to_string(port) + "/api/";
        // Nothing is sent before the window shows, so it shows at once.
        if (!session.Start(GLOAMTEST_PROGRAM_PATH, settings) || !session.PressTest()) {
            ADD_FAILURE() << session.Error();
            return 0;
        }
        const WindowId login = session.WaitForLogin();
        if (login == 0 || !session.SignIn(login, server.User(), server.Password())) {
            ADD_FAILURE() << "signing in: " << session.Error();
            return 0;
        }
        return login;
    }

    uint16_t port = 0;
    platform::SocketHandle listener;
};

// Cancelling the waiting sign-in, each way a person would: the wait ends at
// once, well before the idle limit would end it, the run ends as a Cancel in
// the login dialog ends it, and the program stays usable.
class SilentSignInCancel : public SilentServer,
                           public ::testing::WithParamInterface<EWaitCancel> {};

TEST_P(SilentSignInCancel, EndsTheWaitAtOnce) {
    ASSERT_NE(0u, StartAndSignIn());
    const WindowId wait = session.WaitForWaitWindow();
    ASSERT_NE(0u, wait) << session.Error();
    const auto cancelled = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.CancelWait(wait, GetParam())) << session.Error();
    ASSERT_TRUE(session.AcknowledgeMessage()) << session.Error();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled,
              std::chrono::milliseconds(kDefaultIdleLimitMs / 2));
    ASSERT_TRUE(session.PressTest()) << session.Error();
    const WindowId login = session.WaitForLogin();
    ASSERT_NE(0u, login) << session.Error();
    ASSERT_TRUE(session.CancelLogin(login)) << session.Error();
    ASSERT_TRUE(session.AcknowledgeMessage()) << session.Error();
    CloseProgram();
}

std::string WaitCancelName(const ::testing::TestParamInfo<EWaitCancel>& info) {
    const char* const names[] = {"Button", "Escape", "CloseBox"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachWay, SilentSignInCancel,
                         ::testing::Values(EWaitCancel::kButton, EWaitCancel::kEscape,
                                           EWaitCancel::kCloseBox),
                         WaitCancelName);

// Keys pressed during a wait, on the main window and on the waiting one,
// are dropped: none ends the wait, and none is replayed afterwards (Return
// on the main window would press "Test!" and bring up a login dialog).
TEST_F(SilentServer, KeysTypedDuringTheWaitAreDropped) {
    ASSERT_NE(0u, StartAndSignIn());
    const WindowId wait = session.WaitForWaitWindow();
    ASSERT_NE(0u, wait) << session.Error();
    ASSERT_TRUE(session.PressKeys(session.MainWindow(), {"Return", "space", "Return"}))
        << session.Error();
    ASSERT_TRUE(session.PressKeys(wait, {"Return", "space"})) << session.Error();
    EXPECT_FALSE(session.Desktop().WaitForWindowGone(kWaitTitle, wait, kNoDialogWaitMs))
        << "a key ended the wait";
    ASSERT_TRUE(session.CancelWait(wait, EWaitCancel::kEscape)) << session.Error();
    ASSERT_TRUE(session.AcknowledgeMessage()) << session.Error();
    EXPECT_EQ(0u, session.WaitForLogin(0, kNoDialogWaitMs)) << "a key was replayed";
    CloseProgram();
}

// Closing the main window while the sign-in waits cancels the exchange, and
// the program ends well before the idle limit would have ended the wait.
TEST_F(SilentServer, ClosingWhileTheSignInWaitsEndsTheProgram) {
    ASSERT_NE(0u, StartAndSignIn());
    ASSERT_NE(0u, session.WaitForWaitWindow()) << session.Error();
    const auto closed = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.Close(session.MainWindow())) << session.Error();
    int exitCode = -1;
    ASSERT_TRUE(session.WaitForExit(exitCode, kExitTimeoutMs)) << session.Error();
    EXPECT_EQ(0, exitCode);
    EXPECT_LT(std::chrono::steady_clock::now() - closed,
              std::chrono::milliseconds(kDefaultIdleLimitMs / 2));
}

// A server that signs everyone in and then never answers the report: the
// report's wait is cancelled, the log says so, nothing more is sent, and
// the program goes on.
TEST_F(EndToEnd, CancellingTheReportEndsItsWait) {
    CScriptedServer silentReports([](const CRecordedRequest& request, size_t) {
        if (request.requestLine.find("/api/glStats") != std::string::npos) {
            return CScript();  // holds the connection without a word
        }
        return CScript(HttpResponse(200, "Logged in."));
    });
    ASSERT_TRUE(silentReports.Ready());
    CProgramSettings settings = Settings();
    settings.apiUrl = silentReports.Url("/api/");
    ASSERT_TRUE(session.Start(GLOAMTEST_PROGRAM_PATH, settings)) << session.Error();
    ASSERT_TRUE(session.PressTest()) << session.Error();
    const WindowId login = session.WaitForLogin();
    ASSERT_NE(0u, login) << session.Error();
    ASSERT_TRUE(session.SignIn(login, "player", "password")) << session.Error();
    const WindowId wait = session.WaitForWaitWindow(kRunTimeoutMs);
    ASSERT_NE(0u, wait) << session.Error();
    const auto cancelled = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.CancelWait(wait, EWaitCancel::kButton)) << session.Error();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled,
              std::chrono::milliseconds(kDefaultIdleLimitMs / 2));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return session.ProgramOutput().find("Failed: cancelled") != std::string::npos;
        },
        kWindowTimeoutMs));
    const std::vector<CRecordedRequest> requests = silentReports.Requests();
    ASSERT_EQ(requests.size(), 2u) << "the login and the report, nothing after the cancel";
    EXPECT_NE(requests[1].requestLine.find("/api/glStats"), std::string::npos);
    CloseProgram();
}

namespace {

struct CRunCase {
    const char* label;
    const char* glVersionOverride;  // MESA_GL_VERSION_OVERRIDE; "" leaves it unset
    const char* extensionOverride;  // MESA_EXTENSION_OVERRIDE; "" leaves it unset
};

// Versions on both sides of the indexed extension query (3.0) and of the
// top verdict (4.0), and one driver with the framebuffer extensions taken
// away. The expected values are whatever glxinfo prints under the same
// settings on the same display.
const CRunCase kRunCases[] = {
    {"GL 4.5", "4.5", ""},
    {"GL 3.0", "3.0", ""},
    {"GL 2.1", "2.1", ""},
    {"GL 2.1 without framebuffer objects", "2.1",
     "-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object -GL_EXT_framebuffer_blit"},
};

void PrintTo(const CRunCase& c, std::ostream* out) {
    *out << c.label;
}

class CompleteRun : public EndToEnd, public ::testing::WithParamInterface<CRunCase> {};

}  // namespace

TEST_P(CompleteRun, StoredReportMatchesGlxinfoUnderTheSameSettings) {
    const CRunCase& c = GetParam();
    CProgramSettings settings = Settings();
    settings.glVersionOverride = c.glVersionOverride;
    settings.extensionOverride = c.extensionOverride;
    ASSERT_TRUE(session.Start(GLOAMTEST_PROGRAM_PATH, settings)) << session.Error();

    // The reference: glxinfo on the same display under the same settings.
    CScopedEnv display("DISPLAY", session.DisplayName().c_str());
    CMesaSetting mesa = {c.label, *c.glVersionOverride ? c.glVersionOverride : nullptr,
                         *c.extensionOverride ? c.extensionOverride : nullptr};
    CGlxinfoReport glxinfo = RunGlxinfo(mesa);
    ASSERT_TRUE(glxinfo.ok) << "glxinfo failed";
    ASSERT_FALSE(glxinfo.version.empty());

    ASSERT_TRUE(session.PressTest()) << session.Error();
    WindowId login = session.WaitForLogin();
    ASSERT_NE(0u, login) << "no login dialog after Test!";
    ASSERT_TRUE(session.SignIn(login, server.User(), server.Password())) << session.Error();
    ASSERT_TRUE(WaitForReports(1)) << "no report stored; server log:\n"
                                   << server.Log() << "\nprogram output:\n"
                                   << session.ProgramOutput();

    std::vector<CReportRow> reports = server.Reports();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(server.User(), reports[0].userName);
    CJsonMembers members;
    ASSERT_TRUE(ReadFlatJsonObject(reports[0].document, members)) << reports[0].document;
    std::vector<std::string> names;
    for (const auto& member : members) {
        names.push_back(member.first);
    }
    EXPECT_EQ(std::vector<std::string>(std::begin(kReportMembers), std::end(kReportMembers)),
              names);

    EXPECT_EQ(glxinfo.vendor, MemberValue(members, "glVendor"));
    EXPECT_EQ(glxinfo.renderer, MemberValue(members, "glRenderer"));
    EXPECT_EQ(glxinfo.version, MemberValue(members, "glVersion"));
    EXPECT_EQ("GLX", MemberValue(members, "glPlatform"));
    EXPECT_EQ(FullHostName(), MemberValue(members, "hostName"));
    // Both lists hold the same names, each once (the order is the driver's).
    std::vector<std::string> gl = SplitNames(MemberValue(members, "glExtensions"));
    EXPECT_EQ(glxinfo.glExtensions.size(), gl.size());
    EXPECT_EQ(Sorted(glxinfo.glExtensions), Sorted(gl));
    std::vector<std::string> glx = SplitNames(MemberValue(members, "glPlatformExtensions"));
    EXPECT_EQ(glxinfo.glxExtensions.size(), glx.size());
    EXPECT_EQ(Sorted(glxinfo.glxExtensions), Sorted(glx));
    // The names the override took away are gone from the report too.
    for (const std::string& removed : SplitNames(c.extensionOverride)) {
        EXPECT_EQ(gl.end(), std::find(gl.begin(), gl.end(), removed.substr(1))) << removed;
    }

    ExpectNoSecretInOutput();
    CloseProgram();
}

INSTANTIATE_TEST_SUITE_P(Mesa, CompleteRun, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<CRunCase>& info) {
                             return TestNameOf(info.param.label);
                         });
