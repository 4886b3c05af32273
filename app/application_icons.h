// The program's own icon, which the main window shows in its title bar and
// the task bar: on Windows the icon group GLOAMTEST of the program's
// resources (app/application_icon.rc), elsewhere the embedded PNG images.
#pragma once

#include <wx/iconbndl.h>

// Every size of the icon; loaded on the first call (after the image
// handlers are registered) and kept for the process.
const wxIconBundle& ApplicationIcons();
