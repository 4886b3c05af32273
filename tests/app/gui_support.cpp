/*
 * Lets the GUI tests drive the real dialogs without a person at the screen. Clicks are sent as
 * events straight to the buttons, and the toolkit's queued work is then run either for a fixed
 * number of rounds or until a condition holds. Modal dialogs are answered by expectation objects
 * whose Invoke records what the dialog shows and returns the button id that ShowModal is to
 * report. An expectation must therefore be in place before the click that opens its dialog.
 */
#include "tests/app/gui_support.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

namespace {

// Enough rounds for a resize, a deferred destruction and their follow-ups.
constexpr int kPumpRounds = 5;
// How often RunEventsUntil looks at its condition.
constexpr int kConditionPollMs = 20;

}  // namespace

// The handlers run inside ProcessWindowEvent, so whatever they do directly is done when this
// returns; what they queue still needs PumpEvents.
void CTestDialog::ClickTest() {
    wxCommandEvent click(wxEVT_BUTTON, testButton->GetId());
    click.SetEventObject(testButton);
    testButton->ProcessWindowEvent(click);
}

void CTestDialog::ClickCopy() {
    wxCommandEvent click(wxEVT_BUTTON, copyButton->GetId());
    click.SetEventObject(copyButton);
    copyButton->ProcessWindowEvent(click);
}

std::vector<wxStaticText*> CTestDialog::WhyTexts() const {
    return {shadersWhy, fboWhy, playerWhy, waterWhy, shadowsWhy};
}

// A clipboard that can't be opened gives the same empty string as one without text.
wxString ClipboardText() {
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data)) {
            text = data.GetText();
        }
        wxTheClipboard->Close();
    }
    return text;
}

wxString UnwrappedLabel(const wxStaticText* text) {
    wxString label = text->GetLabel();
    // Wrapping puts a line break where a space was, so one space for each break restores the text.
    // Breaks that belong to the label are flattened too.
    label.Replace("\n", " ");
    return label;
}

std::vector<wxStaticBitmap*> CTestDialog::StatusIcons() const {
    return {verdictIcon, shadersIcon, fboIcon, playerIcon, waterIcon, shadowsIcon};
}

void PumpEvents() {
    for (int round = 0; round < kPumpRounds; ++round) {
        wxTheApp->ProcessPendingEvents();
        // Dispatch waits for an event when none is queued, so Pending has to be asked first.
        while (wxTheApp->Pending()) {
            wxTheApp->Dispatch();
        }
        // Windows given to Destroy are deleted in idle time, and that may queue new events for the
        // next round.
        wxTheApp->ProcessIdle();
    }
}

bool RunEventsUntil(const std::function<bool()>& condition, int timeoutMs) {
    if (condition()) {
        return true;
    }
    wxGUIEventLoop loop;
    wxTimer poll;
    int waitedMs = 0;
    bool held = false;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Time is counted in timer ticks, not read from a clock: with a timeout of 50 the ticks
        // count 20, 40 and 60, and the third ends the wait. The condition is looked at before the
        // timeout, so one that comes true on the last tick still counts.
        waitedMs += kConditionPollMs;
        held = condition();
        if (held || waitedMs >= timeoutMs) {
            poll.Stop();
            loop.Exit();
        }
    });
    poll.Start(kConditionPollMs);
    loop.Run();
    return held;
}

bool Shows(const wxStaticBitmap* control, const wxBitmapBundle& bundle) {
    const wxBitmap shown = control->GetBitmap();
    // The bundle's image for the control's scale: 32 px at 100 %.
    const wxBitmap icon = bundle.GetBitmapFor(control);
    if (!shown.IsOk() || !icon.IsOk()) {
        return false;
    }
    if (shown.IsSameAs(icon)) {
        return true;
    }
    // The control may hold a copy: compare the pixels.
    const wxImage a = shown.ConvertToImage();
    const wxImage b = icon.ConvertToImage();
    if (a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha()) {
        return false;
    }
    // A 32 by 32 icon has 1024 pixels: 3072 bytes of colour, three per pixel, and 1024 bytes of
    // alpha in a separate array. The sizes compared above keep memcmp within both images.
    const size_t pixels = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    if (memcmp(a.GetData(), b.GetData(), pixels * 3) != 0) {
        return false;
    }
    return !a.HasAlpha() || memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0;
}

// Top-level windows are destroyed late, so the events are pumped here to let the deletion happen
// before the next test.
void SWindowDestroyer::operator()(wxWindow* window) const {
    if (window != nullptr) {
        window->Destroy();
        PumpEvents();
    }
}

CDialogHolder MakeShownDialog(CHFApi* api) {
    CDialogHolder dialog(new CTestDialog(api));
    dialog->Show(true);
    PumpEvents();
    return dialog;
}

CLoginAttempt CLoginAttempt::Ok(const wxString& user, const wxString& password, SLoginSeen* seen) {
    CLoginAttempt attempt;
    attempt.pressOk = true;
    attempt.user = user;
    attempt.password = password;
    attempt.seen = seen;
    return attempt;
}

// pressOk keeps its default of false, which is what makes Invoke cancel.
CLoginAttempt CLoginAttempt::Cancel(SLoginSeen* seen) {
    CLoginAttempt attempt;
    attempt.seen = seen;
    return attempt;
}

// wxID_NONE tells the testing hook that this expectation does not match the dialog.
int CLoginAttempt::Invoke(wxDialog* dialog) const {
    CLoginDialog* login = dynamic_cast<CLoginDialog*>(dialog);
    if (login == nullptr) {
        return wxID_NONE;  // not the expected dialog
    }
    // What ShowModal does before the user sees it: the init-dialog event,
    // whose default processing lets the validators fill the fields.
    login->InitDialog();
    if (seen != nullptr) {
        seen->shown = true;
        seen->title = login->GetTitle();
        seen->userNameField = login->UserNameField()->GetValue();
        seen->passwordField = login->PasswordField()->GetValue();
        seen->passwordHidden = login->PasswordField()->HasFlag(wxTE_PASSWORD);
        seen->size = login->GetSize();
        seen->hasParent = login->GetParent() != nullptr;
        if (const CTestDialog* main = dynamic_cast<const CTestDialog*>(login->GetParent())) {
            seen->testButtonEnabled = main->testButton->IsEnabled();
        }
        wxWindow* okButton = login->FindWindow(wxID_OK);
        seen->okIsDefault = okButton != nullptr && login->GetDefaultItem() == okButton;
        seen->hasOkAndCancel = okButton != nullptr && login->FindWindow(wxID_CANCEL) != nullptr;
        // Labels are appended below, so a record used for a second dialog must start empty.
        seen->labels.clear();
        const wxStaticText* failure = login->FailureLine();
        // As read: the line breaks that wrapping put in are not part of it.
        seen->failureLine = failure->IsShown() ? failure->GetLabel() : wxString();
        seen->failureLine.Replace("\n", " ");
        if (okButton != nullptr) {
            const wxRect line = failure->GetRect();
            const wxRect ok = okButton->GetRect();
            const wxSize client = login->GetClientSize();
            // GetBottom and GetRight name the last pixel inside a rectangle, hence the strict
            // comparisons: in a client area 200 high, a button whose bottom is 199 just fits.
            seen->failureLineFits = line.GetBottom() < ok.GetTop() &&
                                    ok.GetBottom() < client.GetHeight() &&
                                    line.GetRight() < client.GetWidth();
        }
        for (wxWindow* child : login->GetChildren()) {
            if (child == failure) {
                continue;
            }
            if (wxStaticText* label = dynamic_cast<wxStaticText*>(child)) {
                seen->labels += (seen->labels.empty() ? "" : "|") + label->GetLabel();
            }
        }
    }
    if (!pressOk) {
        return wxID_CANCEL;
    }
    login->UserNameField()->SetValue(user);
    login->PasswordField()->SetValue(password);
    // Press OK: the dialog's own handler validates and copies the fields
    // back into userName and userPassword.
    wxWindow* ok = login->FindWindow(wxID_OK);
    if (ok == nullptr) {
        return wxID_CANCEL;
    }
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(ok);
    ok->ProcessWindowEvent(click);
    return wxID_OK;
}

// Either pointer may be null when the test has no use for that text.
int CMessageBoxSeen::Invoke(wxDialog* dialog) const {
    wxMessageDialog* box = dynamic_cast<wxMessageDialog*>(dialog);
    if (box == nullptr) {
        return wxID_NONE;
    }
    if (message != nullptr) {
        *message = box->GetMessage();
    }
    if (caption != nullptr) {
        *caption = box->GetCaption();
    }
    return wxID_OK;
}
