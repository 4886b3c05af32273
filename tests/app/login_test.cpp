// The login loop of a test run with real CLoginDialog windows against the
// real reference server: wxTEST_DIALOG hands each ShowModal to an
// expectation that plays the user (fills the fields, presses OK or Cancel).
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
    EXPECT_EQ(second.failureLine, "Wrong user name or password.");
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
    EXPECT_EQ(second.failureLine, "Wrong user name or password.");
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

// Over plain http to another machine the password can be read on the way:
// the run's log says so once, however often the user tries.
TEST_F(LoginTest, APasswordOverPlainHttpToAnotherMachineIsWarnedAboutOnce) {
    CHFApi remote;
    remote.SetAppKey(server.AppKey(), server.Secret());
    remote.SetBaseUrl("http://gloamtest-remote.invalid/api/");
    CDialogHolder remoteDialog = MakeShownDialog(&remote);
    wxString message;
    wxTEST_DIALOG(remoteDialog->LogIn(), CLoginAttempt::Ok(User(), Password()),
                  CLoginAttempt::Ok(User(), Password()), CLoginAttempt::Cancel(),
                  CMessageBoxSeen(&message));
    const std::string log = std::string(remoteDialog->detailText->GetValue().utf8_str());
    const std::string warning =
        "Warning: the password travels unencrypted to gloamtest-remote.invalid:80 (plain http).";
    const size_t first = log.find(warning);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << "once: " << log;

    // To this machine it never leaves it: no warning.
    wxTEST_DIALOG(dialog->LogIn(), CLoginAttempt::Ok(User(), Password()));
    EXPECT_EQ(std::string(dialog->detailText->GetValue().utf8_str()).find("Warning"),
              std::string::npos);
}

}  // namespace
