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

    wxString userName;
    wxString userPassword;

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
    wxStdDialogButtonSizer* buttonSizer;
    wxButton* okButton;
    wxButton* cancelButton;
};
