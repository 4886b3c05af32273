/*
 * Builds the sign-in form and ties its two fields to the public strings userName and userPassword.
 * Values set before the dialog is shown appear in the fields, and OK writes the edited text back,
 * while Cancel leaves the strings as they were. Between attempts, ShowFailure fills or hides the
 * line below the fields.
 */
#include "app/login_dialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {

// In pixels at 100 % scale; FromDIP gives the screen's pixels.
constexpr int kBorder = 5;

wxStaticText* NewLabel(wxWindow* parent, const wxString& label) {
    wxStaticText* text = new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                          0, "staticText");
    text->Wrap(-1);
    return text;
}

}  // namespace

// The constructor does not read this: it uses the size it is given as it is, so scaling with
// FromDIP comes before the call.
const wxSize CLoginDialog::kSize(400, 150);

CLoginDialog::CLoginDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    const int border = FromDIP(kBorder);
    wxBoxSizer* mainSizer = new wxBoxSizer(wxVERTICAL);

    wxGridBagSizer* grid = new wxGridBagSizer(0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);

    userNameLabel = NewLabel(this, "Username:");
    grid->Add(userNameLabel, wxGBPosition(0, 0), wxGBSpan(1, 1), wxALL, border);
    passwordLabel = NewLabel(this, "Password:");
    grid->Add(passwordLabel, wxGBPosition(1, 0), wxGBSpan(1, 1), wxALL, border);

    // The validator keeps the address of the member string. wxFILTER_NONE refuses nothing, so OK
    // also goes through with an empty field.
    userNameField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   0, wxTextValidator(wxFILTER_NONE, &userName), "text");
    grid->Add(userNameField, wxGBPosition(0, 1), wxGBSpan(1, 3), wxEXPAND | wxALL, border);
    passwordField =
        new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                       wxTE_PASSWORD, wxTextValidator(wxFILTER_NONE, &userPassword), "text");
    grid->Add(passwordField, wxGBPosition(1, 1), wxGBSpan(1, 3), wxEXPAND | wxALL, border);

    // After the cells: the grid knows its columns only from its items.
    grid->AddGrowableCol(3);
    mainSizer->Add(grid, 1, wxEXPAND, border);

    failureLine = NewLabel(this, wxEmptyString);
    // A hidden item takes no room in the box sizer.
    failureLine->Hide();
    mainSizer->Add(failureLine, 0, wxEXPAND | wxLEFT | wxRIGHT, border);

    // The button sizer puts OK and Cancel into the platform's own order.
    buttonSizer = new wxStdDialogButtonSizer();
    okButton = new wxButton(this, wxID_OK, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button");
    // Enter in a field presses OK, as in a Windows dialog.
    okButton->SetDefault();
    buttonSizer->AddButton(okButton);
    cancelButton = new wxButton(this, wxID_CANCEL, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                0, wxDefaultValidator, "button");
    buttonSizer->AddButton(cancelButton);
    // Arranges the buttons added so far, so it comes after both AddButton calls.
    buttonSizer->Realize();
    mainSizer->Add(buttonSizer, 0, wxEXPAND | wxALL, border);

    SetSizer(mainSizer);
    Layout();
    Centre(wxBOTH);

    // wxWidgets fills the fields in its own handler for this event, which runs only if OnLoginInit
    // skips the event; an override has to do so too.
    Connect(wxEVT_INIT_DIALOG, wxInitDialogEventHandler(CLoginDialog::OnLoginInit));
}

void CLoginDialog::ShowFailure(const wxString& text) {
    failureLine->SetLabel(text);
    failureLine->Show(!text.empty());
    // Hiding the line gives its room back to the grid; the window keeps the height it had grown
    // to.
    if (text.empty()) {
        Layout();
        return;
    }
    // Long texts (a host name and a reason) wrap within the dialog.
    failureLine->Wrap(GetClientSize().GetWidth() - 2 * FromDIP(kBorder));
    Layout();
    const wxSize best = GetBestSize();
    const wxSize now = GetSize();
    // Grows but never shrinks: 400 x 150 with a best size of 330 x 190 becomes 400 x 190.
    SetSize(wxSize(std::max(now.GetWidth(), best.GetWidth()),
                   std::max(now.GetHeight(), best.GetHeight())));
}

CLoginDialog::~CLoginDialog() {
    Disconnect(wxEVT_INIT_DIALOG, wxInitDialogEventHandler(CLoginDialog::OnLoginInit));
}
