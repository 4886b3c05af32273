#include "app/gloamtest_dialog.h"

#include <wx/clipbrd.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>

#include "api/hf_api.h"
#include "app/application_icons.h"
#include "app/failure_text.h"
#include "app/login_dialog.h"
#include "app/response_text.h"
#include "app/status_icons.h"
#include "app/wait_window.h"
#include "glprobe/loader_flags.h"
#include "util/utf8.h"
#include "verdict/feature_row_text.h"
#include "verdict/verdict.h"
#include "webapi/stats_writer.h"

const wxSize CGloamTestDialog::kBasicSize(400, 145);
const wxSize CGloamTestDialog::kDetailSize(400, 360);

namespace {

const char* const kTitle = "Harrowfield Awesome Duskward Compatibility Checker (tm)";
constexpr int32_t kStatusOk = 200;

const wxBitmapBundle& VerdictBitmap(EVerdictIcon icon) {
    switch (icon) {
        case EVerdictIcon::Bonus:
            return iconBonus;
        case EVerdictIcon::Pass:
            return iconPass;
        case EVerdictIcon::Maybe:
            return iconMaybe;
        case EVerdictIcon::Fail:
            break;
    }
    return iconFail;
}

// Outgoing text (credentials, statistics) is UTF-8 on every system, never
// the Windows ANSI code page: the web API and the Linux program read UTF-8,
// so the same account must sign in from both systems, and the statistics
// document is JSON, which is UTF-8. Characters outside a code page would
// also have emptied the password there.
std::string ToOutgoing(const wxString& text) {
    return WideToUtf8(text.ToStdWstring());
}

CRequirements ToRequirements(const CRequirementMap& names) {
    CRequirements requirements;
    for (const auto& entry : names) {
        requirements[wxString::FromUTF8(entry.first)] = entry.second;
    }
    return requirements;
}

CRequirementMap ToRequirementMap(const CRequirements& requirements) {
    CRequirementMap names;
    for (const auto& entry : requirements) {
        names[entry.first.utf8_string()] = entry.second;
    }
    return names;
}

}  // namespace

CGloamTestDialog::CGloamTestDialog(wxWindow* parent, CHFApi* api)
    : CGloamTestDialogBase(parent, wxID_ANY, kTitle, wxDefaultPosition,
                           wxWindow::FromDIP(kDetailSize, parent),
                           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      api(api) {
    SetIcons(ApplicationIcons());
    for (wxStaticBitmap* icon :
         {verdictIcon, shadersIcon, fboIcon, playerIcon, waterIcon, shadowsIcon}) {
        icon->SetBitmap(iconPending);
    }
    // Already the selection, so no page-changed event follows.
    notebook->SetSelection(0);
    SetSize(FromDIP(kBasicSize));
    UpdateLogControl();
    // The log page's size comes later than a page switch (GTK resizes the
    // window asynchronously): the log is looked at again whenever the
    // events are handled.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        UpdateLogControl();
        event.Skip();
    });
}

void CGloamTestDialog::UpdateLogControl() {
    // GTK complains whenever it lays a scroll bar out in less room than the
    // bar needs, which the log page (at the basic size, or right after a
    // switch to it) may have: the log shows only on its own page, once that
    // has room; a hidden control is not laid out at all. Its text is kept
    // either way.
    const bool visible = notebook->GetCurrentPage() == moreDetailPage &&
                         moreDetailPage->GetClientSize().GetHeight() >= FromDIP(kMinLogHeight);
    if (detailText->IsShown() != visible) {
        detailText->Show(visible);
        moreDetailPage->Layout();
    }
}

void CGloamTestDialog::OnClose(wxCloseEvent& event) {
    if (running && event.CanVeto()) {
        // The run's handler is still on the stack (waiting for the web API
        // while the window repaints): the exchange is cancelled, and the
        // window goes when the run ends.
        closeRequested = true;
        api->Cancel();
        event.Veto();
        return;
    }
    // Deferred: the window goes once the pending events are handled, and
    // with it the last top-level window, which ends the application.
    Destroy();
}

void CGloamTestDialog::OnPageChanged(wxNotebookEvent& event) {
    SetSize(SizeForPage(event.GetSelection()));
    UpdateLogControl();
    event.Skip();
}

wxSize CGloamTestDialog::SizeForPage(int page) const {
    const wxSize size = FromDIP(page != 0 ? kDetailSize : kBasicSize);
    wxWindow* panel = notebook->GetPage(static_cast<size_t>(page));
    if (pageFrameHeight == 0 || panel == nullptr || panel->GetSizer() == nullptr) {
        return size;
    }
    const int needed = panel->GetSizer()->CalcMin().GetHeight() + pageFrameHeight;
    return wxSize(size.GetWidth(), std::max(size.GetHeight(), needed));
}

void CGloamTestDialog::WriteLog(const wxString& text) {
    detailText->WriteText(text);
}

void CGloamTestDialog::ShowVerdict() {
    ShowVerdict(ReadLoaderFlags());
}

void CGloamTestDialog::ShowVerdict(const SCapabilityFlags& flags) {
    const SVerdict verdict = DecideVerdict(flags);
    verdictText->SetLabel(verdict.word);
    verdictIcon->SetBitmap(VerdictBitmap(verdict.icon));
}

wxString CGloamTestDialog::DescribeRequirements(const CRequirements& requirements) {
    return wxString::FromUTF8(::DescribeRequirements(ToRequirementMap(requirements)));
}

bool CGloamTestDialog::ShowTestResult(const wxString& name, bool passes,
                                      const CRequirements& requirements, wxStaticBitmap* icon,
                                      bool reservations, const wxString& reason,
                                      wxStaticText* note) {
    WriteLog(wxString::FromUTF8(FeatureRowLogLine(name.utf8_string(), passes, reservations,
                                                  ToRequirementMap(requirements))));
    if (passes) {
        if (icon != nullptr) {
            icon->SetBitmap(iconPass);
        }
        return true;
    }
    if (reservations) {
        if (note != nullptr) {
            note->SetLabel("(" + reason + ")");
        }
        if (icon != nullptr) {
            icon->SetBitmap(iconMaybe);
        }
        return true;
    }
    if (icon != nullptr) {
        icon->SetBitmap(iconFail);
    }
    return false;
}

void CGloamTestDialog::ShowFeatureRows(const SCapabilityFlags& flags) {
    for (const SFeatureResult& row : DecideFeatureRows(flags)) {
        wxStaticBitmap* icon = nullptr;
        wxStaticText* note = nullptr;
        switch (row.row) {
            case EFeatureRow::Shaders:
                icon = shadersIcon;
                note = shadersNote;
                break;
            case EFeatureRow::FramebufferObjects:
                // fboNote exists in the layout but this row never writes it.
                icon = fboIcon;
                break;
            case EFeatureRow::PlayerPanel:
                icon = playerIcon;
                break;
            case EFeatureRow::Water:
                icon = waterIcon;
                break;
            case EFeatureRow::Shadows:
                icon = shadowsIcon;
                break;
            case EFeatureRow::Summary:
                break;
        }
        ShowTestResult(wxString::FromUTF8(row.name), row.passes, ToRequirements(row.requirements),
                       icon, row.reservations, wxString::FromUTF8(row.reason), note);
    }
}

namespace {

// Sets a text that wraps at `width`, shown only when it has something to say.
void SetWrappedText(wxStaticText* control, const std::string& text, int width) {
    control->SetLabel(wxString::FromUTF8(text));
    control->Wrap(width);
    control->Show(!text.empty());
}

}  // namespace

void CGloamTestDialog::ShowDiagnosis(const SDiagnosis& diagnosis) {
    SetWrappedText(adviceText, diagnosis.advice, FromDIP(kAdviceWrapWidth));
    adviceLink->SetURL(wxString::FromUTF8(diagnosis.link));
    adviceLink->Show(!diagnosis.link.empty());
    const struct {
        EFeatureRow row;
        wxStaticText* why;
    } rows[] = {{EFeatureRow::Shaders, shadersWhy},
                {EFeatureRow::FramebufferObjects, fboWhy},
                {EFeatureRow::PlayerPanel, playerWhy},
                {EFeatureRow::Water, waterWhy},
                {EFeatureRow::Shadows, shadowsWhy}};
    for (const auto& row : rows) {
        std::string text;
        for (const SRowReason& reason : diagnosis.reasons) {
            if (reason.row == row.row) {
                text = reason.text;
            }
        }
        SetWrappedText(row.why, text, FromDIP(kReasonWrapWidth));
    }
    basicPage->Layout();
    detailPage->Layout();
    // Measured once, while the window still has the size it was laid out
    // at: the tabs, the button and the borders take what the page does not.
    if (pageFrameHeight == 0) {
        pageFrameHeight = GetSize().GetHeight() - notebook->GetCurrentPage()->GetSize().GetHeight();
    }
    const wxSize fit = SizeForPage(notebook->GetSelection());
    if (GetSize().GetHeight() < fit.GetHeight()) {
        SetSize(wxSize(GetSize().GetWidth(), fit.GetHeight()));
    }
}

void CGloamTestDialog::SetSummary(const wxString& text) {
    summary = text;
    copyButton->Enable(!summary.empty());
}

bool CGloamTestDialog::CopySummary() {
    if (!wxTheClipboard->Open()) {
        return false;
    }
    wxTheClipboard->SetData(new wxTextDataObject(summary));
    // Where the system can, the text stays on the clipboard after the
    // program ends.
    wxTheClipboard->Flush();
    wxTheClipboard->Close();
    return true;
}

void CGloamTestDialog::OnCopy(wxCommandEvent& /*event*/) {
    CopySummary();
}

bool CGloamTestDialog::LogIn() {
    wxString lastUserName;
    wxString lastFailure;
    StartRunNotes();
    for (;;) {
        CLoginDialog* login = new CLoginDialog(this, wxID_ANY, "Login", wxDefaultPosition,
                                               FromDIP(CLoginDialog::kSize), wxDEFAULT_DIALOG_STYLE);
        if (!lastUserName.empty()) {
            login->userName = lastUserName;
        }
        login->ShowFailure(lastFailure);
        if (login->ShowModal() != wxID_OK) {
            login->Destroy();
            wxMessageBox("Login failed!", "Message", wxOK | wxCENTRE, nullptr);
            return false;
        }
        lastUserName = login->userName;
        const wxString password = login->userPassword;
        api->SetCredentials(ToOutgoing(lastUserName), ToOutgoing(password));
        login->Destroy();
        NotePasswordInClear();
        int32_t status = 0;
        const bool waited = CallWithWaitWindow(
            "Signing in to " + wxString::FromUTF8(DescribeServer(api->BaseUrl())) + "\u2026",
            [&] { api->Call("login", "{}", status, "POST"); });
        if (closeRequested) {
            return false;  // the window was closed meanwhile: ask no more
        }
        if (!waited) {
            // Cancelled: the run ends as a Cancel in the login dialog ends it.
            wxMessageBox("Login failed!", "Message", wxOK | wxCENTRE, nullptr);
            return false;
        }
        if (status == kStatusOk) {
            return true;
        }
        lastFailure = NoteSignInFailure();
    }
}

bool CGloamTestDialog::CallWithWaitWindow(const wxString& text,
                                          const std::function<void()>& call) {
    if (closeRequested) {
        api->Cancel();  // the window is going: nothing more is sent
    } else {
        api->ResetCancel();
    }
    const bool waited = RunWithWaitWindow(this, text, call, [this] { api->Cancel(); });
    return waited && !api->Cancelled();
}

void CGloamTestDialog::SubmitStats(const wxString& version, const wxString& renderer,
                                   const wxString& vendor, const wxString& glExtensions,
                                   const wxString& platformExtensions,
                                   const wxString& platformName) {
    WriteLog("Submitting... ");
    SStatsValues values;
    values.version = ToOutgoing(version);
    values.renderer = ToOutgoing(renderer);
    values.vendor = ToOutgoing(vendor);
    values.platformName = ToOutgoing(platformName);
    values.glExtensions = ToOutgoing(glExtensions);
    values.platformExtensions = ToOutgoing(platformExtensions);
    values.hostName = ToOutgoing(wxGetFullHostName());

    int32_t status = 0;
    std::string body;
    const std::string document = BuildStatsDocument(values);
    CallWithWaitWindow("Sending the report\u2026",
                       [&] { body = api->Call("glStats", document, status, "POST"); });
    if (status == kStatusOk) {
        WriteLog(DecodeResponseBody(body) + "\nDone!\n");
    } else {
        WriteReportFailure();
    }
}
