// The main window: the layout of CGloamTestDialogBase plus its behaviour.
// It starts on the Basic page at 400 x 145 with every status icon pending,
// follows the selected page with its size, destroys itself when closed, and
// runs one whole compatibility test per click on "Test!".
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "app/failure_text.h"
#include "app/gloamtest_dialog_base.h"
#include "app/settings.h"
#include "diagnosis/diagnosis.h"
#include "verdict/feature_rows.h"

class CHFApi;

// Lengths in pixels at 100 % scale: the window turns them into the screen's
// pixels (FromDIP), so that on a 200 % screen everything has twice the room.
// The log shows only when its page is at least this tall: in less, GTK's
// scroll bar has no room and GTK complains.
constexpr int kMinLogHeight = 80;
// Widths the diagnosis' texts wrap at: the advice across the Basic page,
// a row's reason beside the Detail page's icons.
constexpr int kAdviceWrapWidth = 360;
constexpr int kReasonWrapWidth = 320;

// Requirement name to value, in ascending order of the names.
using CRequirements = std::map<wxString, bool>;

class CGloamTestDialog : public CGloamTestDialogBase {
  public:
    // `api` is the application's client; the dialog does not own it.
    CGloamTestDialog(wxWindow* parent, CHFApi* api);

    // The settings the application loaded: each run checks the key and the
    // secret first, and the failure texts name where they came from.
    void UseSettings(const SAppSettings& loaded);

    // The overall verdict from the loader's flags (or the given ones).
    void ShowVerdict();
    void ShowVerdict(const SCapabilityFlags& flags);

    // Shows one feature row: its icon (when given), the note (when given, on
    // the "PASS?" path only) and a line in the log. True for "PASS!" and
    // "PASS?", false for "FAIL!".
    bool ShowTestResult(const wxString& name, bool passes, const CRequirements& requirements,
                        wxStaticBitmap* icon, bool reservations, const wxString& reason,
                        wxStaticText* note);

    // "name: true, name: false, ..." in ascending name order.
    static wxString DescribeRequirements(const CRequirements& requirements);

    // All feature rows for the given flags, in order, through ShowTestResult.
    void ShowFeatureRows(const SCapabilityFlags& flags);

    // The diagnosis: its advice under the verdict with the driver page as
    // "What to do" when it has one, and its reasons under their rows (the
    // others' emptied). The window grows to show them on the current page,
    // and on the others when they are selected.
    void ShowDiagnosis(const SDiagnosis& diagnosis);

    // The run's summary for the Copy button, which works once there is one.
    void SetSummary(const wxString& summary);
    // Puts the summary on the clipboard as plain text; false when the
    // clipboard cannot be opened.
    bool CopySummary();

    // Asks for the account until the web API accepts it (true) or the user
    // cancels (false, after the message box "Login failed!").
    bool LogIn();

    // Sends the "glStats" report and writes the server's answer and the
    // outcome to the log.
    void SubmitStats(const wxString& version, const wxString& renderer, const wxString& vendor,
                     const wxString& glExtensions, const wxString& platformExtensions,
                     const wxString& platformName);

    // Sizes of the two layouts at 100 % scale: the verdict alone, and the
    // rows or the log.
    static const wxSize kBasicSize;
    static const wxSize kDetailSize;

  protected:
    void OnClose(wxCloseEvent& event) override;
    void OnPageChanged(wxNotebookEvent& event) override;
    // Shows the log when its page is selected and has room, else hides it.
    void UpdateLogControl();
    void OnTest(wxCommandEvent& event) override;
    void OnCopy(wxCommandEvent& event) override;
    // The size for `page`: its layout size, taller where its texts need it.
    wxSize SizeForPage(int page) const;

    // Appends a piece of the run's log at the insertion point.
    void WriteLog(const wxString& text);
    // Runs a web API call behind the waiting window saying `text`; false
    // when it was cancelled (by the window, or by closing this one).
    bool CallWithWaitWindow(const wxString& text, const std::function<void()>& call);

    // Run notes (run_notes.cpp): what the sign-in has to say in the run's
    // log, kept until the log is emptied for the run, since a cancelled
    // sign-in leaves the earlier run's log as it was.
    // False, after a message box saying why, when the key or the secret
    // cannot sign: the run ends before anything is sent.
    bool SettingsAllowRun();
    // Starts the notes of a new sign-in.
    void StartRunNotes();
    // Notes the password travelling in clear, once per run.
    void NotePasswordInClear();
    // The login dialog's line for the last failed sign-in, also noted.
    wxString NoteSignInFailure();
    // Writes the notes into the emptied log.
    void WriteRunNotes();
    // The log's lines for a report that was not taken.
    void WriteReportFailure();
    SFailureContext FailureContext() const;

    CHFApi* api;
    // A run is under way: a close request cancels its exchange and waits
    // for its end.
    bool running = false;
    bool closeRequested = false;
    bool warnedPasswordInClear = false;  // the notes said so once this run
    wxString runNotes;
    SAppSettings settings;
    bool settingsGiven = false;  // UseSettings was called
    wxString summary;            // what Copy puts on the clipboard
    // The window's height beyond a page's (tabs, button, borders), measured
    // when a diagnosis is first shown; 0 before.
    int pageFrameHeight = 0;
};
