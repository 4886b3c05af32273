// One compatibility test, behind the "Test!" button: sign-in, the probe
// context, GL information, verdict, feature rows, the diagnosis and the
// statistics report, all on the GUI thread inside the click handler.
#include <wx/glcanvas.h>

#include "app/gloamtest_dialog.h"
#include "diagnosis/support_summary.h"
#include "glprobe/probe_findings.h"

namespace {

// For the length of a run: the button is off, so a second press cannot start
// a second run, and a close request waits; at the end the button comes back,
// or the window goes if it was asked to meanwhile.
class CRunGuard {
  public:
    CRunGuard(wxWindow* dialog, wxWindow* button, bool& running, bool& closeRequested)
        : dialog(dialog), button(button), running(running), closeRequested(closeRequested) {
        running = true;
        button->Disable();
    }
    ~CRunGuard() {
        running = false;
        button->Enable();
        if (closeRequested) {
            dialog->Close(true);
        }
    }

  private:
    wxWindow* dialog;
    wxWindow* button;
    bool& running;
    bool& closeRequested;
};

}  // namespace

void CGloamTestDialog::OnTest(wxCommandEvent& /*event*/) {
    const CRunGuard guard(this, testButton, running, closeRequested);
    if (!SettingsAllowRun() || !LogIn()) {
        return;
    }
    detailText->Clear();
    WriteRunNotes();

    // The probe canvas is a child of the dialog outside every sizer; it and
    // its context belong to this run alone.
    wxGLCanvas* canvas = new wxGLCanvas(this, wxID_ANY, nullptr, wxDefaultPosition, wxDefaultSize,
                                        0, "GLCanvas", wxNullPalette);
    wxGLContext* context = new wxGLContext(canvas, nullptr);
    context->SetCurrent(*canvas);
    const SProbeFindings findings = ProbeCurrentContext();
    const CGLInfo& info = findings.info;
    WriteLog(wxString::FromUTF8(FormatGLInfoLog(info) + FormatCoreProfileLog(findings.coreProfile) +
                                findings.diagnosis.log));

    ShowVerdict(findings.flags);
    ShowFeatureRows(findings.flags);
    ShowDiagnosis(findings.diagnosis);
    SetSummary(wxString::FromUTF8(
        FormatSupportSummary(findings.diagnosisInput, findings.diagnosis, findings.verdict)));

    delete canvas;
    SubmitStats(wxString::FromUTF8(info.version), wxString::FromUTF8(info.renderer),
                wxString::FromUTF8(info.vendor), wxString::FromUTF8(info.glExtensionsForReport),
                wxString::FromUTF8(info.platformExtensionsForReport),
                wxString::FromUTF8(info.platformName));
    delete context;
}
