// One compatibility test, behind the "Test!" button: sign-in, the probe
// context, GL information, verdict, feature rows and the statistics report,
// all on the GUI thread inside the click handler.
#include <wx/glcanvas.h>

#include "app/gloamtest_dialog.h"
#include "glload/gl_loader.h"
#include "glprobe/gl_info.h"
#include "glprobe/loader_flags.h"

void CGloamTestDialog::OnTest(wxCommandEvent& /*event*/) {
    if (!LogIn()) {
        return;
    }
    detailText->Clear();

    // The probe canvas is a child of the dialog outside every sizer; it and
    // its context belong to this run alone.
    wxGLCanvas* canvas = new wxGLCanvas(this, wxID_ANY, nullptr, wxDefaultPosition, wxDefaultSize,
                                        0, "GLCanvas", wxNullPalette);
    wxGLContext* context = new wxGLContext(canvas, nullptr);
    context->SetCurrent(*canvas);
    InitGLLoader();

    const CGLInfo info = ReadGLInfo();
    WriteLog(wxString::FromUTF8(FormatGLInfoLog(info)));

    const SCapabilityFlags flags = ReadLoaderFlags();
    ShowVerdict(flags);
    ShowFeatureRows(flags);

    delete canvas;
    SubmitStats(wxString::FromUTF8(info.version), wxString::FromUTF8(info.renderer),
                wxString::FromUTF8(info.vendor), wxString::FromUTF8(info.glExtensionsForReport),
                wxString::FromUTF8(info.platformExtensionsForReport),
                wxString::FromUTF8(info.platformName));
    delete context;
}
