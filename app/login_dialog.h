// The small modal dialog that asks for the game account. Validators copy
// userName and userPassword into the fields when the dialog initialises and
// back when the user presses OK.
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

class wxButton;
class wxStaticText;
class wxStdDialogButtonSizer;
class wxTextCtrl;

class CLoginDialog : public wxDialog {
  public:
    CLoginDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                 const wxSize& size, long style);
    ~CLoginDialog() override;

    // The size the sign-in opens it at, in pixels at 100 % scale.
    static const wxSize kSize;

    wxString userName;
    wxString userPassword;

    // Shows why the last attempt failed on a line under the fields, growing
    // the dialog to fit; an empty text shows no line.
    void ShowFailure(const wxString& text);
    wxStaticText* FailureLine() const { return failureLine; }

    // The two fields, for tests that type into them.
    wxTextCtrl* UserNameField() const { return userNameField; }
    wxTextCtrl* PasswordField() const { return passwordField; }

  protected:
    virtual void OnLoginInit(wxInitDialogEvent& event) { event.Skip(); }

    // Children belong to the window tree.
    wxStaticText* userNameLabel;
    wxStaticText* passwordLabel;
    wxTextCtrl* userNameField;
    wxTextCtrl* passwordField;
    wxStaticText* failureLine;
    wxStdDialogButtonSizer* buttonSizer;
    wxButton* okButton;
    wxButton* cancelButton;
};
