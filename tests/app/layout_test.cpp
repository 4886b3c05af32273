// The windows laid out as a person sees them, at whatever scale the screen
// has: no control cut off, squeezed below what its text needs, or on top of
// another, on each page of the main window after a failing run (advice,
// reasons, the log) and in the login dialog with a failure line. Under Wine
// the same tests run once more at 200 % (GLOAMTEST_EXPECTED_DPI_SCALE).
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "diagnosis/diagnosis.h"
#include "tests/app/gui_support.h"
#include "tests/app/layout_check.h"
#include "tests/support/capability_flags.h"

namespace {

// Bounds a wait for the toolkit's layout, which takes milliseconds.
constexpr int kLayoutWaitMs = 5000;

// Waits until `window` shows no fault, and returns what it still shows then.
std::string SettledLayoutFaults(const wxWindow* window) {
    RunEventsUntil([window] { return LayoutFaults(window).empty(); }, kLayoutWaitMs);
    return LayoutFaults(window);
}

// An old Intel driver on Windows: every row but one fails, each with its
// reason, and the advice with its link.
SDiagnosisInput OldIntelDriver() {
    SDiagnosisInput input;
    input.vendor = "Intel";
    input.renderer = "Intel 945G";
    input.version = "1.4.0 - Build 7.14.10.4906";
    input.platform = "WGL";
    input.flags = VersionFlags(1, 4);
    input.flags.has_GL_ARB_vertex_shader = true;
    return input;
}

}  // namespace

// The other tests prove something about a scale only if it is the one the
// run was set up with: 100 % unless said otherwise.
TEST(LayoutTest, RunsAtTheScaleTheScreenWasGiven) {
    const char* expected = std::getenv("GLOAMTEST_EXPECTED_DPI_SCALE");
    CDialogHolder dialog = MakeShownDialog(nullptr);
    EXPECT_DOUBLE_EQ(expected != nullptr ? std::atof(expected) : 1.0,
                     dialog->GetDPIScaleFactor());
}

TEST(LayoutTest, EveryPageOfTheMainWindowHoldsItsControlsAfterAFailingRun) {
    CDialogHolder dialog = MakeShownDialog(nullptr);
    const SDiagnosisInput input = OldIntelDriver();
    dialog->ShowVerdict(input.flags);
    dialog->ShowFeatureRows(input.flags);
    dialog->ShowDiagnosis(Diagnose(input));
    dialog->SetSummary("summary");
    ASSERT_TRUE(dialog->adviceLink->IsShown());
    for (int page = 0; page < static_cast<int>(dialog->notebook->GetPageCount()); ++page) {
        dialog->notebook->SetSelection(static_cast<size_t>(page));
        PumpEvents();
        EXPECT_EQ("", SettledLayoutFaults(dialog.get())) << "page " << page;
    }
}

TEST(LayoutTest, TheLoginDialogHoldsItsFieldsButtonsAndFailureLine) {
    struct {
        const char* name;
        const char* failure;
    } const cases[] = {
        {"first sign-in", ""},
        {"after a refusal", "Wrong user name or password."},
        {"server unreachable",
         "The server 127.0.0.1:8080 cannot be reached: the connection was refused. Check the "
         "address, or try again later."},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CLoginDialog, SWindowDestroyer> login(
            new CLoginDialog(nullptr, wxID_ANY, "Login", wxDefaultPosition,
                             wxWindow::FromDIP(CLoginDialog::kSize, nullptr), wxDEFAULT_DIALOG_STYLE));
        login->Show(true);
        login->ShowFailure(wxString::FromUTF8(c.failure));
        PumpEvents();
        EXPECT_EQ("", SettledLayoutFaults(login.get())) << c.name;
    }
}
