#include "app/response_text.h"

#include <wx/convauto.h>

wxString DecodeResponseBody(const std::string& body) {
    if (body.empty()) {
        return wxString();
    }
    // wxFONTENCODING_MAX: no fallback to a single-byte encoding, so text that
    // is not valid in the detected encoding gives an empty string.
    wxConvAuto converter(wxFONTENCODING_MAX);
    return wxString(body.data(), converter, body.size());
}
