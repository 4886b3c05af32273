// The application object: owns the one web API client, prepares the icons,
// the socket layer and the credentials of the application, and shows the
// main dialog. The dialog's handlers do everything after that.
#pragma once

#include <wx/app.h>

#include "api/hf_api.h"

class CGloamTestApp : public wxApp {
  public:
    bool OnInit() override;
    int OnExit() override;

  private:
    CHFApi api;
};

wxDECLARE_APP(CGloamTestApp);
