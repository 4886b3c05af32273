#include <windows.h>

#include <cstdio>

#include "platform/console.h"

namespace {

// A stream that already leads somewhere (a file, a pipe, a console) stays.
bool LeadsSomewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void AttachParentConsole() {
    const bool outputLeads = LeadsSomewhere(STD_OUTPUT_HANDLE);
    const bool errorLeads = LeadsSomewhere(STD_ERROR_HANDLE);
    if (outputLeads && errorLeads) {
        return;
    }
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;  // started from Explorer: there is no console to print to
    }
    SetConsoleOutputCP(CP_UTF8);
    if (!outputLeads) {
        std::freopen("CONOUT$", "w", stdout);
    }
    if (!errorLeads) {
        std::freopen("CONOUT$", "w", stderr);
    }
}
