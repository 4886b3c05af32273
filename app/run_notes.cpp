// The sign-in's lines for the run's log, the settings check before a run
// and the log's lines for a report that was not taken.
#include <wx/msgdlg.h>

#include "api/hf_api.h"
#include "app/gloamtest_dialog.h"

void CGloamTestDialog::UseSettings(const SAppSettings& loaded) {
    settings = loaded;
    settingsGiven = true;
}

SFailureContext CGloamTestDialog::FailureContext() const {
    SFailureContext context;
    context.baseUrl = api->BaseUrl();
    context.caFile = api->CaFile();
    context.limits = api->TimeLimits();
    // Without loaded settings (a dialog made by a test) the file is the place to look.
    context.keySource = settingsGiven ? DescribeKeySource(settings) : SettingsFilePath();
    return context;
}

bool CGloamTestDialog::SettingsAllowRun() {
    if (!settingsGiven || SettingsUsable(settings)) {
        return true;
    }
    wxMessageBox(DescribeSettingsProblems(settings), SettingsProblemTitle(settings),
                 wxOK | wxICON_WARNING | wxCENTRE, this);
    return false;
}

void CGloamTestDialog::StartRunNotes() {
    runNotes.clear();
    warnedPasswordInClear = false;
    if (settingsGiven && settings.apiUrlSlashAdded) {
        runNotes += DescribeApiUrlCorrection(settings) + "\n";
    }
}

void CGloamTestDialog::NotePasswordInClear() {
    if (!api->SendsPasswordInClear() || warnedPasswordInClear) {
        return;
    }
    warnedPasswordInClear = true;
    runNotes += "Warning: the password travels unencrypted to " +
                wxString::FromUTF8(DescribeServer(api->BaseUrl())) +
                " (plain http). An https:// web API address protects it.\n";
}

wxString CGloamTestDialog::NoteSignInFailure() {
    const wxString text = DescribeLoginFailure(api->LastAnswer(), FailureContext());
    runNotes += "Sign-in failed: " + text + "\n";
    return text;
}

void CGloamTestDialog::WriteRunNotes() {
    WriteLog(runNotes);
    runNotes.clear();
}

void CGloamTestDialog::WriteReportFailure() {
    const SApiAnswer& answer = api->LastAnswer();
    WriteLog(wxString::Format("\nError %i!\n", static_cast<int>(answer.status)));
    WriteLog(DescribeReportFailure(answer, FailureContext()) + "\n");
}
