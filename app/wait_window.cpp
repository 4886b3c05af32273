#include "app/wait_window.h"

#include <thread>

#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

const char* const CWaitWindow::kTitle = "Please wait";

namespace {

bool IsKeyEvent(wxEventType type) {
    return type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP ||
           type == wxEVT_CHAR;
}

// Drops user input for every window but the waiting one, and every key in
// that one but Escape: a focused Cancel button would take Enter and Space.
class CInputFilter : public wxEventFilter {
  public:
    explicit CInputFilter(CWaitWindow* waitWindow) : waitWindow(waitWindow) {
        wxEvtHandler::AddFilter(this);
    }
    ~CInputFilter() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        if (event.GetEventCategory() != wxEVT_CATEGORY_USER_INPUT) {
            return Event_Skip;
        }
        const wxWindow* target = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (target == nullptr || wxGetTopLevelParent(const_cast<wxWindow*>(target)) != waitWindow) {
            return Event_Ignore;
        }
        if (IsKeyEvent(event.GetEventType())) {
            waitWindow->KeyTyped();
            const wxKeyEvent& key = static_cast<const wxKeyEvent&>(event);
            return key.GetKeyCode() == WXK_ESCAPE ? Event_Skip : Event_Ignore;
        }
        return Event_Skip;
    }

  private:
    CWaitWindow* waitWindow;
};

}  // namespace

CWaitWindow::CWaitWindow(wxWindow* parent, const wxString& text,
                         const std::function<void()>& cancel)
    : wxDialog(parent, wxID_ANY, kTitle, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX),
      cancel(cancel) {
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    textLine = new wxStaticText(this, wxID_ANY, text);
    column->Add(textLine, wxSizerFlags().Border(wxALL, 12));
    cancelButton = new wxButton(this, wxID_CANCEL, "Cancel");
    column->Add(cancelButton, wxSizerFlags().Right().Border(wxLEFT | wxRIGHT | wxBOTTOM, 12));
    SetSizerAndFit(column);
    SetAffirmativeId(wxID_NONE);
    SetEscapeId(wxID_NONE);  // Escape is handled below, as a Cancel
    // NOTE: GTK presses a focused button on Enter and Space even when the
    // key events are taken before it: only a press that began with the
    // mouse on the button counts.
    cancelButton->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        pressedByMouse = true;
        event.Skip();
    });
    cancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (pressedByMouse) {
            Cancel();
        }
    });
    Bind(wxEVT_CHAR_HOOK, &CWaitWindow::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CWaitWindow::OnCloseWindow, this);
    CentreOnParent();
}

void CWaitWindow::Cancel() {
    if (cancelRequested) {
        return;
    }
    cancelRequested = true;
    textLine->SetLabel("Cancelling\u2026");
    cancelButton->Disable();
    cancel();
}

void CWaitWindow::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        Cancel();
    }
}

void CWaitWindow::OnCloseWindow(wxCloseEvent& event) {
    // The window goes when the work has ended; until then a close cancels.
    Cancel();
    if (event.CanVeto()) {
        event.Veto();
    }
}

bool RunWithWaitWindow(wxWindow* parent, const wxString& text, const std::function<void()>& work,
                       const std::function<void()>& cancel) {
    CWaitWindow* window = new CWaitWindow(parent, text, cancel);
    bool cancelled = false;
    {
        const CInputFilter filter(window);
        wxGUIEventLoop loop;
        wxTimer showTimer;
        showTimer.Bind(wxEVT_TIMER, [window](wxTimerEvent&) { window->Show(); });
        showTimer.StartOnce(kWaitWindowDelayMs);
        std::thread worker([&] {
            work();
            // Queued for the GUI thread, which handles it inside loop.Run()
            // even when the work ends before the loop starts.
            window->CallAfter([&loop] { loop.Exit(); });
        });
        loop.Run();
        worker.join();
        showTimer.Stop();
        cancelled = window->CancelRequested();
    }
    window->Hide();
    window->Destroy();
    return !cancelled;
}
