// Sign-ins with user names and passwords outside ASCII, typed into the real
// CLoginDialog's fields and sent through the program's own sign-in, against
// the real reference server, whose accounts its add-account command made on
// Linux. The same accounts must sign in from the Linux and the Windows
// program (under Wine), whatever the system's code page.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/hf_api.h"
#include "tests/app/gui_support.h"
#include "tests/app/sign_in_servers.h"

namespace {

// Each account signs in at its first attempt. A refusal brings the login
// dialog back, which Cancel then closes, with "Login failed!": the failure
// line says why. A password sent in the Windows code page's bytes would be
// refused, and one with characters outside that code page would have gone
// out empty.
TEST(NonAsciiSignInTest, EachAccountSignsInAtTheFirstAttempt) {
    const std::vector<SAccount> accounts = ReadNonAsciiAccounts();
    ASSERT_GE(accounts.size(), 8u) << "cannot read " GLOAMTEST_NON_ASCII_ACCOUNTS_FILE;
    CSignInServers servers(CSignInServers::EKind::kHttp);
    ASSERT_TRUE(servers.Ready()) << servers.Error();
    CHFApi api;
    api.SetAppKey(servers.Target().appKey, servers.Target().secret);
    api.SetBaseUrl(servers.Target().baseUrl);
    CDialogHolder dialog = MakeShownDialog(&api);
    for (const SAccount& account : accounts) {
        SCOPED_TRACE(account.what);
        bool accepted = false;
        SLoginSeen again;
        wxString message;
        wxTEST_DIALOG(accepted = dialog->LogIn(),
                      CLoginAttempt::Ok(wxString::FromUTF8(account.user),
                                        wxString::FromUTF8(account.password)),
                      CLoginAttempt::Cancel(&again).IfShown(), CMessageBoxSeen(&message).IfShown());
        EXPECT_TRUE(accepted);
        EXPECT_FALSE(again.shown) << again.failureLine;
    }
}

}  // namespace
