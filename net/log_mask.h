// Diagnostic lines of the HTTP client, with secrets masked: credentials
// after an Authorization scheme and every cookie value are replaced by
// kLogMask, while header and cookie names stay readable.
#pragma once

#include <string>

constexpr const char* kLogMask = "***";

// A request text (header block and body) with the Authorization credentials
// and the values of its Cookie line masked; the body is kept.
std::string MaskRequestForLog(const std::string& request);
// A response header block with the values of its Set-Cookie lines masked.
std::string MaskResponseHeadersForLog(const std::string& headerBlock);
// One Set-Cookie value ("name=value; attributes") with the value masked.
std::string MaskSetCookieValue(const std::string& value);

// Writes the text and a newline to standard error (or output) and flushes.
void LogError(const std::string& line);
void LogOutput(const std::string& line);
