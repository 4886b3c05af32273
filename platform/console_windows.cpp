#include <io.h>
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

CStandardOutputToError::CStandardOutputToError() {
    std::fflush(stdout);
    const int output = _fileno(stdout);
    const int error = _fileno(stderr);
    if (output < 0 || error < 0) {
        return;  // nowhere to print: nothing to keep apart
    }
    saved = _dup(output);
    if (saved >= 0 && _dup2(error, output) != 0) {
        _close(saved);
        saved = -1;
    }
}

CStandardOutputToError::~CStandardOutputToError() {
    if (saved < 0) {
        return;
    }
    std::fflush(stdout);
    _dup2(saved, _fileno(stdout));
    _close(saved);
}
