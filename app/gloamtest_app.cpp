#include "app/gloamtest_app.h"

#include <cstdio>

#include <wx/image.h>
#include <wx/msgdlg.h>

#include "app/gloamtest_dialog.h"
#include "app/settings.h"
#include "app/status_icons.h"
#include "net/net_client.h"

bool CGloamTestApp::OnInit() {
    wxInitAllImageHandlers();
    LoadIcons();
    // Without sockets every request fails to connect, which the login step
    // sees as a refused attempt; the window opens either way.
    StartNetworking();

    const wxString settingsPath = SettingsFilePath();
    const SAppSettings settings = LoadAppSettings(settingsPath);
    api.SetAppKey(settings.appKey, settings.signingSecret);
    // Only stored: nothing goes over the network before the window shows.
    api.SetBaseUrl(settings.apiUrl);
    api.SetCaFile(settings.caFile);

    CGloamTestDialog* dialog = new CGloamTestDialog(nullptr, &api);
    dialog->UseSettings(settings);
    dialog->Show(true);

    const wxString problems = DescribeSettingsProblems(settings);
    if (!problems.empty()) {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(problems.utf8_str()));
        const wxString title = SettingsProblemTitle(settings);
        // Once the event loop runs, so the main window is already on screen.
        dialog->CallAfter([dialog, problems, title]() {
            wxMessageBox(problems, title, wxOK | wxICON_WARNING | wxCENTRE, dialog);
        });
    }
    return true;
}

int CGloamTestApp::OnExit() {
    StopNetworking();
    return wxApp::OnExit();
}
