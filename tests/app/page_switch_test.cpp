// Page switches with a long log must leave GTK nothing to complain about:
// GTK reports a scroll bar laid out in too little room as a critical
// warning on standard error, which this test catches while it switches.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <wx/uiaction.h>
#include <wx/utils.h>

#include "tests/app/gui_support.h"
#include "tests/support/temp_folder.h"

namespace {

// Lines in the log: far more than the More Detail page shows, as after a
// run (the GL extension lists alone are hundreds).
constexpr int kLogLines = 600;
// Time for GTK's frame clock to lay the page out after each switch, as it
// does between a player's clicks; no outcome depends on it being enough.
constexpr int kSettleMs = 300;
constexpr int kSettleStepMs = 10;

// Only stops a hang: a click comes through the X server in milliseconds.
constexpr int kClickWaitMs = 10000;
// How long the log's page may take to get its room after a switch.
constexpr int kRoomWaitMs = 3000;

// Handles events, letting GTK's timers run between them, until `done` holds
// or `milliseconds` have passed; whether it held.
template <class TDone>
bool PumpEventsUntil(TDone done, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += kSettleStepMs) {
        PumpEvents();
        if (done()) {
            return true;
        }
        wxMilliSleep(kSettleStepMs);
    }
    PumpEvents();
    return done();
}

void PumpEventsFor(int milliseconds) {
    PumpEventsUntil([] { return false; }, milliseconds);
}

// Sends standard error (file descriptor 2, where GLib writes its warnings)
// to a file for its lifetime; Text() reads what arrived.
class CCapturedStderr {
  public:
    explicit CCapturedStderr(const std::string& path) : path(path) {
        std::fflush(stderr);
        saved = dup(2);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 2);
        close(file);
    }
    ~CCapturedStderr() { Restore(); }
    // Ends the capture and returns what was written meanwhile.
    std::string Text() {
        Restore();
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    void Restore() {
        if (saved >= 0) {
            std::fflush(stderr);
            dup2(saved, 2);
            close(saved);
            saved = -1;
        }
    }
    std::string path;
    int saved = -1;
};

// Clicks the tab of `page` with the pointer, through the X server, as a
// player does: GTK switches the page before the program hears of it.
void ClickTab(CTestDialog& dialog, int page) {
    // Points on the tabs, left to right, from the notebook's corner.
    static const int kTabX[] = {30, 112, 204};
    constexpr int kTabY = 12;
    wxUIActionSimulator pointer;
    const wxPoint tab = dialog.notebook->ClientToScreen(wxPoint(kTabX[page], kTabY));
    pointer.MouseMove(tab);
    PumpEvents();
    pointer.MouseClick();
    // The simulator sends its last request with the next one: a move to
    // where the pointer is already pushes the click out.
    pointer.MouseMove(tab);
}

bool SaysGtkAssertion(const std::string& text) {
    return text.find("Gtk-CRITICAL") != std::string::npos ||
           text.find("Gtk-WARNING") != std::string::npos ||
           text.find("assertion") != std::string::npos;
}

TEST(PageSwitchTest, SwitchingPagesWithALongLogWarnsOfNothing) {
    CDialogHolder dialog = MakeShownDialog(nullptr);
    wxString log;
    for (int line = 0; line < kLogLines; ++line) {
        log += wxString::Format("\t\tGL_EXT_extension_number_%d\n", line);
    }
    dialog->detailText->WriteText(log);
    PumpEvents();

    const std::string folder = MakeTempFolder("gloamtest-page-switch");
    ASSERT_FALSE(folder.empty());
    std::string errors;
    {
        CCapturedStderr captured(folder + "/stderr.txt");
        // Every switch, the Basic page to More Detail straight away first, as
        // a player looks at the log after a run.
        for (int page : {2, 0, 1, 2, 1, 0, 2, 0}) {
            ClickTab(*dialog, page);
            EXPECT_TRUE(PumpEventsUntil([&] { return dialog->notebook->GetSelection() == page; },
                                        kClickWaitMs))
                << "the click on tab " << page << " did not arrive";
            // The log shows on its page once the page has room for it, and
            // only there. On a virtual X server without a window manager a
            // busy machine sometimes makes wxWidgets misjudge the window's
            // frame, and the window does not grow: the page then never has
            // the room, and the log rightly stays hidden.
            const auto hasRoom = [&] {
                return dialog->moreDetailPage->GetClientSize().GetHeight() >= kMinLogHeight;
            };
            PumpEventsUntil([&] { return page != 2 || hasRoom(); }, kRoomWaitMs);
            EXPECT_TRUE(PumpEventsUntil(
                [&] { return dialog->detailText->IsShown() == (page == 2 && hasRoom()); },
                kClickWaitMs))
                << "page " << page;
            PumpEventsFor(kSettleMs);
        }
        errors = captured.Text();
    }
    std::remove((folder + "/stderr.txt").c_str());
    std::remove(folder.c_str());
    EXPECT_FALSE(SaysGtkAssertion(errors)) << errors;
    EXPECT_EQ(dialog->notebook->GetSelection(), 0);
}

}  // namespace
