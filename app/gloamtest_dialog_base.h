// Layout of the main window: every control, its cell and its sizer, and the
// four events, each routed to a virtual handler whose base version only lets
// the event go on. Behaviour lives in CGloamTestDialog.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class CGloamTestDialogBase : public wxDialog {
  public:
    CGloamTestDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style);
    ~CGloamTestDialogBase() override;

  protected:
    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnPageChanged(wxNotebookEvent& event) { event.Skip(); }
    virtual void OnTest(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCopy(wxCommandEvent& event) { event.Skip(); }

    // Children belong to the window tree; these pointers do not own them.
    wxNotebook* notebook;
    wxPanel* basicPage;
    wxStaticBitmap* verdictIcon;
    wxStaticText* verdictLabel;
    wxStaticText* verdictText;
    // The diagnosis' advice under the verdict, and the driver page; hidden
    // while there is none.
    wxStaticText* adviceText;
    wxHyperlinkCtrl* adviceLink;
    wxPanel* detailPage;
    wxStaticText* boringLabel;
    wxStaticBitmap* shadersIcon;
    wxStaticText* shadersLabel;
    wxStaticText* shadersNote;
    wxStaticBitmap* fboIcon;
    wxStaticText* fboLabel;
    wxStaticText* fboNote;
    wxStaticText* featuresLabel;
    wxStaticBitmap* playerIcon;
    wxStaticText* playerLabel;
    wxStaticBitmap* waterIcon;
    wxStaticBitmap* shadowsIcon;
    wxStaticText* shadowsLabel;
    wxStaticText* waterLabel;
    // Why a row failed or passed only through extensions, under the row;
    // hidden while empty.
    wxStaticText* shadersWhy;
    wxStaticText* fboWhy;
    wxStaticText* playerWhy;
    wxStaticText* waterWhy;
    wxStaticText* shadowsWhy;
    wxPanel* moreDetailPage;
    wxTextCtrl* detailText;
    wxButton* copyButton;  // the run's summary to the clipboard
    wxButton* testButton;
};
