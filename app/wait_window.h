// A wait that never traps the player. The work runs on a worker thread while
// the GUI thread goes on with every event: the windows repaint, and a small
// window says what is happening, with a Cancel button (Escape and closing it
// do the same). Keys and clicks aimed at the program's other windows are
// dropped meanwhile, never queued for later: an Enter typed during a wait
// must not press a button that comes up after it.
#pragma once

#include <functional>

#include <wx/dialog.h>
#include <wx/string.h>

class wxButton;
class wxStaticText;

// The waiting window; its caption and controls are public for tests.
class CWaitWindow : public wxDialog {
  public:
    // The window's caption.
    static const char* const kTitle;

    CWaitWindow(wxWindow* parent, const wxString& text, const std::function<void()>& cancel);

    // Asks the work to end (once): runs `cancel` and says so in the window.
    void Cancel();
    bool CancelRequested() const { return cancelRequested; }
    // A key reached this window: the Cancel button's next press is not a click.
    void KeyTyped() { pressedByMouse = false; }

    wxStaticText* TextLine() const { return textLine; }
    wxButton* CancelButton() const { return cancelButton; }

  private:
    void OnCharHook(wxKeyEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    std::function<void()> cancel;
    bool cancelRequested = false;
    bool pressedByMouse = false;  // the Cancel button's press began with a click
    wxStaticText* textLine;
    wxButton* cancelButton;
};

// Runs `work` on a worker thread and returns when it has ended. The waiting
// window (child of `parent`, saying `text`) shows once the work has taken
// kWaitWindowDelayMs, so a quick answer does not flash it. A Cancel runs
// `cancel` on the GUI thread, which must make the work end soon. True when
// the work ran without a Cancel from the window.
bool RunWithWaitWindow(wxWindow* parent, const wxString& text, const std::function<void()>& work,
                       const std::function<void()>& cancel);

// How long a wait runs before its window shows.
constexpr int kWaitWindowDelayMs = 300;
