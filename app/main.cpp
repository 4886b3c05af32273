// The program's entry point hands control to the toolkit, which creates the
// application object and runs its event loop.
#include "app/gloamtest_app.h"

wxIMPLEMENT_APP(CGloamTestApp);
