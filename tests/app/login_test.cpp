// The login loop of a test run with real CLoginDialog windows against the
// real reference server: wxTEST_DIALOG hands each ShowModal to an
// expectation that plays the user (fills the fields, presses OK or Cancel).
#include <atomic>
#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "api/hf_api.h"
#include "app/status_icons.h"
#include "tests/app/gui_support.h"
#include "tests/support/reference_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_certificates.h"
#include "tests/support/wait_until.h"

namespace {

// Only stops a hang: the line comes as soon as the server has answered.
constexpr int kServerLogWaitMs = 30000;
// Only stops a loop: the server throttles a user name after a few failures.
constexpr int kMaxGuesses = 20;
// Five free failures, then waits of 1, 2 and 4 seconds: after the eighth
// the user name waits 4 s.
constexpr int kGuessesForAWait = 8;

const char kWrongPasswordLine[] =
    "Wrong user name or password. The web API said: \"wrong user name or password\"";

class LoginTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ready()) << server.Error();
        api.SetAppKey(server.AppKey(), server.Secret());
        api.SetBaseUrl(server.BaseUrl());
        dialog = MakeShownDialog(&api);
    }
    wxString User() const { return wxString::FromUTF8(server.User()); }
    wxString Password() const { return wxString::FromUTF8(server.Password()); }

    CReferenceServer server;
    CHFApi api;
    CDialogHolder dialog;
};

TEST_F(LoginTest, AcceptedFirstAttemptContinues) {
    SLoginSeen seen;
    bool accepted = false;
    wxTEST_DIALOG(accepted = dialog->LogIn(), CLoginAttempt::Ok(User(), Password(), &seen));
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Login");
    EXPECT_EQ(seen.userNameField, "");
    EXPECT_EQ(seen.passwordField, "");
    EXPECT_TRUE(seen.passwordHidden);
    EXPECT_EQ(seen.size, wxSize(400, 150));
    EXPECT_TRUE(seen.hasParent);
    EXPECT_EQ(seen.labels, "Username:|Password:");
    EXPECT_TRUE(seen.hasOkAndCancel);
    EXPECT_TRUE(seen.okIsDefault);
}

TEST_F(LoginTest, RefusedAttemptBringsTheDialogBackWithTheUserNameOnly) {
    SLoginSeen first;
    SLoginSeen second;
    bool accepted = false;
    // No message box between the attempts: an unexpected one fails the test.
    wxTEST_DIALOG(accepted = dialog->LogIn(), CLoginAttempt::Ok(User(), "wrong password", &first),
                  CLoginAttempt::Ok(User(), Password(), &second));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(first.userNameField, "");
    EXPECT_EQ(first.failureLine, "") << "the first showing says nothing";
    EXPECT_EQ(second.userNameField, User());
    EXPECT_EQ(second.passwordField, "");
    EXPECT_EQ(second.failureLine, kWrongPasswordLine);
    EXPECT_TRUE(second.failureLineFits);
}

TEST_F(LoginTest, EmptyUserNameIsSentAndRefusedThenCancelFails) {
    SLoginSeen second;
    wxString message;
    wxString caption;
    bool accepted = true;
    wxTEST_DIALOG(accepted = dialog->LogIn(), CLoginAttempt::Ok("", ""),
                  CLoginAttempt::Cancel(&second), CMessageBoxSeen(&message, &caption));
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(second.shown);
    EXPECT_EQ(second.userNameField, "");
    EXPECT_EQ(message, "Login failed!");
    EXPECT_EQ(caption, "Message");
    EXPECT_EQ(second.failureLine, kWrongPasswordLine);
    // The empty attempt reached the server as a signed login, which it
    // refused for the missing account rather than for the envelope. The
    // clock check that followed found the offset unchanged, so the refusal
    // stood: one attempt at the server's throttle, not two. Cancel sent
    // nothing more. The server logs a request just after answering it.
    const std::string refused = "POST /api/login 401 (wrong user name or password)";
    const std::string check = "GET /api/ 200";
    std::string log;
    EXPECT_TRUE(WaitUntil(
        [&] {
            log = server.Log();
            return log.find(check, log.find(refused)) != std::string::npos;
        },
        kServerLogWaitMs))
        << log;
    EXPECT_EQ(log.find(refused), log.rfind(refused)) << log;
    EXPECT_EQ(log.find("/api/login", log.find(check)), std::string::npos) << log;
}

TEST_F(LoginTest, CancelOnARepeatedDialogShowsLoginFailed) {
    SLoginSeen second;
    wxString message;
    bool accepted = true;
    wxTEST_DIALOG(accepted = dialog->LogIn(), CLoginAttempt::Ok("nobody", "nothing"),
                  CLoginAttempt::Cancel(&second), CMessageBoxSeen(&message));
    EXPECT_FALSE(accepted);
    EXPECT_EQ(second.userNameField, "nobody");
    EXPECT_EQ(message, "Login failed!");
}

TEST_F(LoginTest, CancelAtTheStartOfARunChangesNothing) {
    dialog->detailText->SetValue("log of an earlier run");
    dialog->verdictText->SetLabel("Yes");
    dialog->verdictIcon->SetBitmap(iconPass);
    dialog->shadersNote->SetLabel("(Extension.)");
    wxString message;
    wxString caption;
    SLoginSeen seen;
    wxTEST_DIALOG(dialog->ClickTest(), CLoginAttempt::Cancel(&seen),
                  CMessageBoxSeen(&message, &caption));
    EXPECT_FALSE(seen.testButtonEnabled) << "a second press would start a second run";
    EXPECT_TRUE(dialog->testButton->IsEnabled()) << "and the run's end gives it back";
    EXPECT_EQ(message, "Login failed!");
    EXPECT_EQ(caption, "Message");
    EXPECT_EQ(dialog->detailText->GetValue(), "log of an earlier run");
    EXPECT_EQ(dialog->verdictText->GetLabel(), "Yes");
    EXPECT_TRUE(Shows(dialog->verdictIcon, iconPass));
    EXPECT_EQ(dialog->shadersNote->GetLabel(), "(Extension.)");
    for (wxStaticBitmap* icon : dialog->StatusIcons()) {
        if (icon != dialog->verdictIcon) {
            EXPECT_TRUE(Shows(icon, iconPending));
        }
    }
    EXPECT_EQ(dialog->notebook->GetSelection(), 0);
    EXPECT_EQ(server.Reports().size(), 0u);
}

TEST_F(LoginTest, NonAsciiCredentialsTravelAsUtf8) {
    // The account is created with UTF-8 bytes; the dialog's wide strings
    // must reach the server as the same bytes.
    const std::string user = "j\xc3\xbcrgen";
    const std::string password = "p\xc3\xa4ss \xe2\x82\xac";
    ASSERT_TRUE(server.AddAccount(user, password));
    bool accepted = false;
    wxTEST_DIALOG(accepted = dialog->LogIn(),
                  CLoginAttempt::Ok(wxString::FromUTF8(user), wxString::FromUTF8(password)));
    EXPECT_TRUE(accepted);
}

TEST_F(LoginTest, UnreachableServerKeepsAskingUntilCancel) {
    // Status 0 counts as a refused attempt; no message until Cancel.
    CHFApi offline;
    offline.SetAppKey(server.AppKey(), server.Secret());
    offline.SetBaseUrl("http://127.0.0.1:1/api/");
    CDialogHolder offlineDialog = MakeShownDialog(&offline);
    SLoginSeen second;
    wxString message;
    bool accepted = true;
    wxTEST_DIALOG(accepted = offlineDialog->LogIn(), CLoginAttempt::Ok(User(), Password()),
                  CLoginAttempt::Cancel(&second), CMessageBoxSeen(&message));
    EXPECT_FALSE(accepted);
    EXPECT_EQ(second.userNameField, User());
    EXPECT_EQ(second.failureLine, "Cannot reach the web API at 127.0.0.1:1 (connection refused).");
    EXPECT_TRUE(second.failureLineFits);
    EXPECT_EQ(message, "Login failed!");
}

// A server whose certificate does not verify is named with the reason, and
// gets nothing: the handshake ends before the login is sent.
TEST_F(LoginTest, AnUnverifiedHttpsServerIsNamedWithTheReason) {
    const CTestCertificates& files = CTestCertificates::Shared();
    CScriptedServer untrusted(
        [](const CRecordedRequest&, size_t) { return CScript(HttpResponse(200, "Logged in.")); },
        {files.CertificateFile(ETestCertificate::kUntrusted),
         files.KeyFile(ETestCertificate::kUntrusted)});
    CHFApi secure;
    secure.SetAppKey(server.AppKey(), server.Secret());
    secure.SetBaseUrl("https://localhost:" + std::to_string(untrusted.Port()) + "/api/");
    secure.SetCaFile(files.CaFile());
    CDialogHolder secureDialog = MakeShownDialog(&secure);
    SLoginSeen second;
    wxString message;
    bool accepted = true;
    wxTEST_DIALOG(accepted = secureDialog->LogIn(), CLoginAttempt::Ok(User(), Password()),
                  CLoginAttempt::Cancel(&second), CMessageBoxSeen(&message));
    EXPECT_FALSE(accepted);
    EXPECT_EQ(second.failureLine,
              wxString::Format("The web API at localhost:%d was not verified (the server's "
                               "certificate is not trusted); nothing was sent.",
                               static_cast<int>(untrusted.Port())));
    untrusted.Wait();
    for (const CRecordedRequest& request : untrusted.Requests()) {
        EXPECT_EQ(request.text, "");
    }
}

// A clock that runs wildly fast: even right after a clock check the next
// timestamp is far outside the server's window, as on a computer whose
// clock is wrong.
std::atomic<int64_t> racingNow{0};
constexpr int64_t kRacingStepSeconds = 1000;
int64_t RacingClock() {
    return racingNow += kRacingStepSeconds;
}

// Settings as the program loads them when the key and the secret come from
// the environment, so the words name the variables.
SAppSettings SettingsFromVariables(const CReferenceServer& server) {
    SAppSettings settings;
    settings.appKey = server.AppKey();
    settings.signingSecret = server.Secret();
    settings.appKeyFrom = ESettingSource::kVariable;
    settings.signingSecretFrom = ESettingSource::kVariable;
    settings.apiUrl = server.BaseUrl();
    settings.path = "/nowhere/gloamtest.conf";
    return settings;
}

// One sign-in with `password` that fails, then Cancel: the line the dialog
// showed the second time. The same words are kept for the run's log.
wxString FailedSignInLine(CHFApi& api, const wxString& user, const wxString& password,
                          const SAppSettings* settings = nullptr) {
    CDialogHolder dialog = MakeShownDialog(&api);
    if (settings != nullptr) {
        dialog->UseSettings(*settings);
    }
    SLoginSeen second;
    wxString message;
    bool accepted = true;
    wxTEST_DIALOG(accepted = dialog->LogIn(), CLoginAttempt::Ok(user, password),
                  CLoginAttempt::Cancel(&second), CMessageBoxSeen(&message));
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(second.failureLineFits) << second.failureLine;
    EXPECT_EQ(dialog->runNotes, "Sign-in failed: " + second.failureLine + "\n");
    return second.failureLine;
}

// The refusals of the real reference server, each with the dialog's words
// and the server's own text.
TEST_F(LoginTest, EachRefusalOfTheReferenceServerIsSaidPlainly) {
    const std::string signature =
        "The web API refused this program's signature: check the application key and signing "
        "secret in GLOAMTEST_APP_KEY and GLOAMTEST_SIGNING_SECRET, and the computer's clock. The "
        "web API said: \"request refused\"";
    const std::string root = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    const struct {
        const char* why;
        std::string key;     // empty: the server's
        std::string secret;  // empty: the server's
        bool racingClock;
        std::string baseUrl;  // empty: the server's
        bool wrongPassword;
        std::string line;
    } cases[] = {
        {"unknown key", std::string(27, 'K'), "", false, "", false, signature},
        {"wrong secret", "", std::string(27, 'S'), false, "", false, signature},
        {"wrong clock", "", "", true, "", false, signature},
        {"wrong password", "", "", false, "", true, kWrongPasswordLine},
        {"no /api/ in the base URL", "", "", false, root, false,
         "The web API address was not found (404): " + root +
             " (it must name the web API's path, ending in \"/\"). The web API said: \"not "
             "found\""},
    };
    const SAppSettings settings = SettingsFromVariables(server);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CHFApi api;
        api.SetAppKey(c.key.empty() ? server.AppKey() : c.key,
                      c.secret.empty() ? server.Secret() : c.secret);
        api.SetBaseUrl(c.baseUrl.empty() ? server.BaseUrl() : c.baseUrl);
        if (c.racingClock) {
            racingNow = static_cast<int64_t>(std::time(nullptr));
            api.SetClock(RacingClock);
        }
        const wxString line = FailedSignInLine(
            api, User(), c.wrongPassword ? wxString("wrong") : Password(), &settings);
        EXPECT_EQ(line, wxString::FromUTF8(c.line));
    }
}

TEST_F(LoginTest, AThrottledSignInSaysWhenToTryAgain) {
    // Enough wrong guesses for the server to make this user name wait a few
    // seconds (the wait doubles with each failure past the free ones), so
    // that the dialog's attempt surely falls inside it: each 429 is waited
    // out, so that the next guess counts.
    CHFApi guesser;
    guesser.SetAppKey(server.AppKey(), server.Secret());
    guesser.SetBaseUrl(server.BaseUrl());
    guesser.SetCredentials(server.User(), "guess");
    int refusals = 0;
    for (int guess = 0; guess < kMaxGuesses && refusals < kGuessesForAWait; ++guess) {
        int32_t status = 0;
        guesser.Call("login", "{}", status, "POST");
        if (status == 401) {
            ++refusals;
        } else {
            ASSERT_EQ(status, 429);
            std::this_thread::sleep_for(
                std::chrono::seconds(guesser.LastAnswer().retryAfterSeconds));
        }
    }
    ASSERT_EQ(refusals, kGuessesForAWait);
    const std::string line(FailedSignInLine(api, User(), "guess").utf8_str());
    EXPECT_TRUE(
        std::regex_match(line, std::regex("The web API has had too many attempts \\(429\\)\\. "
                                          "Try again in [0-9]+ seconds?\\. The web API "
                                          "said: \"too many failed sign-ins; try again "
                                          "later\"")))
        << line;
}

// Answers the reference server does not give on demand, from scripted
// servers: a busy server, a redirect to plain http, and a CA file that
// cannot be read.
TEST_F(LoginTest, BusyServersRedirectsAndCaFilesAreSaidPlainly) {
    const CTestCertificates& files = CTestCertificates::Shared();
    const CServerIdentity tls = {files.CertificateFile(ETestCertificate::kGood),
                                 files.KeyFile(ETestCertificate::kGood)};
    const struct {
        const char* why;
        std::string response;
        bool overTls;
        std::string caFile;
        const char* line;  // PORT stands for the server's port
    } cases[] = {
        {"busy",
         "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 120\r\nContent-Length: 42\r\n\r\n"
         "too many sign-ins at once; try again later",
         false, "",
         "The web API is busy (503). Try again in 2 minutes. The web API said: \"too many "
         "sign-ins at once; try again later\""},
        {"redirect to plain http",
         "HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:1/api/login\r\n"
         "Content-Length: 6\r\n\r\nMoved.",
         true, files.CaFile(),
         "The web API at localhost:PORT redirected to plain http; the password is not sent "
         "unencrypted, so the sign-in stopped. The web API said: \"Moved.\""},
        {"unreadable CA file", HttpResponse(200, "Logged in."), true,
         "/nonexistent/gloamtest-ca.pem",
         "The CA file /nonexistent/gloamtest-ca.pem cannot be read, so the web API at "
         "localhost:PORT was not verified; nothing was sent."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string response = c.response;
        CScriptedServer scripted(
            [&response](const CRecordedRequest&, size_t) { return CScript(response); },
            c.overTls ? tls : CServerIdentity());
        ASSERT_TRUE(scripted.Ready());
        const std::string port = std::to_string(scripted.Port());
        CHFApi api;
        api.SetAppKey(server.AppKey(), server.Secret());
        api.SetBaseUrl(std::string(c.overTls ? "https://localhost:" : "http://localhost:") + port +
                       "/api/");
        api.SetCaFile(c.caFile);
        wxString expected = wxString::FromUTF8(c.line);
        expected.Replace("PORT", port);
        EXPECT_EQ(FailedSignInLine(api, User(), Password()), expected);
    }
}

// A key or a secret that cannot sign stops the run before anything is sent,
// with a box that names where it came from.
TEST_F(LoginTest, AMalformedKeyEndsTheRunBeforeTheSignIn) {
    SAppSettings settings = SettingsFromVariables(server);
    settings.appKey = "not-a-key";
    dialog->UseSettings(settings);
    dialog->detailText->SetValue("log of an earlier run");
    wxString message;
    wxString caption;
    // No login dialog: an unexpected one fails the test.
    wxTEST_DIALOG(dialog->ClickTest(), CMessageBoxSeen(&message, &caption));
    EXPECT_EQ(caption, "Settings not valid");
    EXPECT_TRUE(
        message.Contains("the application key from GLOAMTEST_APP_KEY is not 27 ASCII "
                         "letters and digits (it has 9 characters)"))
        << message;
    EXPECT_TRUE(dialog->testButton->IsEnabled());
    EXPECT_EQ(dialog->detailText->GetValue(), "log of an earlier run");
    EXPECT_EQ(server.Log().find("/api/login"), std::string::npos) << server.Log();
}

// Over plain http to another machine the password can be read on the way:
// the log of every such run says so once, after the log was emptied for the
// run, beside the failed sign-ins. "127.1" is this machine too, but not in
// a form the loopback check reads as such, so the server here stands in for
// another machine.
TEST_F(LoginTest, EveryRunOverPlainHttpToAnotherMachineLogsTheWarning) {
    const std::string url = "http://127.1:" + std::to_string(server.Port()) + "/api/";
    CHFApi remote;
    remote.SetAppKey(server.AppKey(), server.Secret());
    remote.SetBaseUrl(url);
    CDialogHolder remoteDialog = MakeShownDialog(&remote);
    SAppSettings settings = SettingsFromVariables(server);
    settings.apiUrl = url;
    settings.apiUrlFrom = ESettingSource::kVariable;
    settings.apiUrlSlashAdded = true;
    remoteDialog->UseSettings(settings);
    const std::string warning =
        "Warning: the password travels unencrypted to 127.1:" + std::to_string(server.Port()) +
        " (plain http). An https:// web API address protects it.\n";
    const std::string slash =
        "The web API address from GLOAMTEST_API_URL had no final \"/\"; using " + url + ".\n";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // The first run signs in at the second try.
        if (run == 1) {
            wxTEST_DIALOG(remoteDialog->ClickTest(), CLoginAttempt::Ok(User(), "wrong"),
                          CLoginAttempt::Ok(User(), Password()));
        } else {
            wxTEST_DIALOG(remoteDialog->ClickTest(), CLoginAttempt::Ok(User(), Password()));
        }
        const std::string log(remoteDialog->detailText->GetValue().utf8_str());
        const std::string start =
            slash + warning +
            (run == 1 ? "Sign-in failed: " + std::string(kWrongPasswordLine) + "\n"
                      : std::string()) +
            "GL Info:";
        EXPECT_EQ(log.substr(0, start.size()), start) << log;
        EXPECT_EQ(log.find("Warning", warning.size()), std::string::npos) << "once: " << log;
        EXPECT_TRUE(log.size() >= 7 && log.compare(log.size() - 7, 7, "\nDone!\n") == 0) << log;
    }
    EXPECT_EQ(server.Reports().size(), 2u);

    // To this machine it never leaves it: no warning.
    wxTEST_DIALOG(dialog->ClickTest(), CLoginAttempt::Ok(User(), Password()));
    const std::string log(dialog->detailText->GetValue().utf8_str());
    EXPECT_EQ(log.rfind("GL Info:", 0), 0u) << log;
    EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
}
}  // namespace
