// Helpers for the GUI tests: the main dialog with its controls in reach,
// event pumping, and expectations that play the user at the modal dialogs
// (wxTEST_DIALOG from <wx/testing.h> hands each ShowModal to them).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/bmpbndl.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "app/gloamtest_dialog.h"
#include "app/login_dialog.h"

// The main dialog with its protected members and handlers opened for tests.
class CTestDialog : public CGloamTestDialog {
  public:
    explicit CTestDialog(CHFApi* api) : CGloamTestDialog(nullptr, api) {}

    using CGloamTestDialogBase::adviceLink;
    using CGloamTestDialogBase::adviceText;
    using CGloamTestDialogBase::basicPage;
    using CGloamTestDialogBase::boringLabel;
    using CGloamTestDialogBase::copyButton;
    using CGloamTestDialogBase::detailPage;
    using CGloamTestDialogBase::detailText;
    using CGloamTestDialogBase::fboIcon;
    using CGloamTestDialogBase::fboLabel;
    using CGloamTestDialogBase::fboNote;
    using CGloamTestDialogBase::fboWhy;
    using CGloamTestDialogBase::featuresLabel;
    using CGloamTestDialogBase::moreDetailPage;
    using CGloamTestDialogBase::notebook;
    using CGloamTestDialogBase::playerIcon;
    using CGloamTestDialogBase::playerLabel;
    using CGloamTestDialogBase::playerWhy;
    using CGloamTestDialogBase::shadersIcon;
    using CGloamTestDialogBase::shadersLabel;
    using CGloamTestDialogBase::shadersNote;
    using CGloamTestDialogBase::shadersWhy;
    using CGloamTestDialogBase::shadowsIcon;
    using CGloamTestDialogBase::shadowsLabel;
    using CGloamTestDialogBase::shadowsWhy;
    using CGloamTestDialogBase::testButton;
    using CGloamTestDialogBase::verdictIcon;
    using CGloamTestDialogBase::verdictLabel;
    using CGloamTestDialogBase::verdictText;
    using CGloamTestDialogBase::waterIcon;
    using CGloamTestDialogBase::waterLabel;
    using CGloamTestDialogBase::waterWhy;
    // What the sign-in keeps for the run's log.
    using CGloamTestDialog::runNotes;

    // Clicks "Test!" as the toolkit does: a button event from the button.
    void ClickTest();
    // Clicks "Copy" the same way.
    void ClickCopy();
    // The five reason texts under the Detail rows, in row order.
    std::vector<wxStaticText*> WhyTexts() const;
    // The six status icons, verdict first, in the order of the Detail rows.
    std::vector<wxStaticBitmap*> StatusIcons() const;
};

// Handles pending events, idle time and deferred deletions.
void PumpEvents();

// Runs the toolkit's event loop until `condition` holds (looked at every few
// milliseconds) or `timeoutMs` have passed; whether it held. Only a running
// loop lets GTK lay out a resized window's notebook pages.
bool RunEventsUntil(const std::function<bool()>& condition, int timeoutMs);

// The clipboard's plain text; empty when it holds none.
wxString ClipboardText();

// A static text's label as read: without the line breaks wrapping put in.
wxString UnwrappedLabel(const wxStaticText* text);

// Whether a static bitmap control currently shows `icon` (at the control's
// scale).
bool Shows(const wxStaticBitmap* control, const wxBitmapBundle& icon);

// Destroys a top-level window at the end of a test, whatever it holds.
struct SWindowDestroyer {
    void operator()(wxWindow* window) const;
};
using CDialogHolder = std::unique_ptr<CTestDialog, SWindowDestroyer>;
// A shown main dialog using `api`.
CDialogHolder MakeShownDialog(CHFApi* api);

// What a login dialog looked like when it came up.
struct SLoginSeen {
    bool shown = false;
    wxString title;
    wxString userNameField;  // after the validators filled the fields
    wxString passwordField;
    bool passwordHidden = false;
    wxSize size;
    bool hasParent = false;
    bool okIsDefault = false;  // Enter in a field presses OK
    wxString labels;           // the static texts, joined by "|"
    bool hasOkAndCancel = false;
    wxString failureLine;  // the line under the fields; empty when hidden
    // The failure line sits above the buttons and everything fits inside.
    bool failureLineFits = false;
    // The main window's "Test!" button, while the dialog showed.
    bool testButtonEnabled = false;
};

// Plays the user at one CLoginDialog: records what it shows, then either
// types a user name and password and presses OK, or presses Cancel.
class CLoginAttempt : public wxModalExpectation {
  public:
    static CLoginAttempt Ok(const wxString& user, const wxString& password,
                            SLoginSeen* seen = nullptr);
    static CLoginAttempt Cancel(SLoginSeen* seen = nullptr);
    // The same, when the dialog comes at all: a test that may fail there
    // ends instead of waiting at a dialog that nothing expected.
    CLoginAttempt IfShown() const {
        CLoginAttempt attempt(*this);
        attempt.m_isOptional = true;
        return attempt;
    }

    int Invoke(wxDialog* dialog) const override;

  protected:
    wxString GetDefaultDescription() const override { return "the login dialog"; }

  private:
    bool pressOk = false;
    wxString user;
    wxString password;
    SLoginSeen* seen = nullptr;
};

// Expects a message box and records its text and caption, then presses OK.
class CMessageBoxSeen : public wxModalExpectation {
  public:
    explicit CMessageBoxSeen(wxString* message, wxString* caption = nullptr)
        : message(message), caption(caption) {}
    // The same, when the box comes at all (see CLoginAttempt::IfShown).
    CMessageBoxSeen IfShown() const {
        CMessageBoxSeen box(*this);
        box.m_isOptional = true;
        return box;
    }

    int Invoke(wxDialog* dialog) const override;

  protected:
    wxString GetDefaultDescription() const override { return "a message box"; }

  private:
    wxString* message;
    wxString* caption;
};
