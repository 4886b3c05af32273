// Turns a web API answer into text for the log.
#pragma once

#include <string>

#include <wx/string.h>

// Decodes the body as UTF-8, or in the encoding named by a byte-order mark
// at its start (UTF-8, UTF-16, UTF-32), dropping the mark. A body that does
// not decode gives the empty string.
wxString DecodeResponseBody(const std::string& body);
