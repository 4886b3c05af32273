// Diagnostic lines of the HTTP client, with secrets masked: credentials
// after an Authorization scheme, every cookie value and the value of the
// application's "key" parameter in a query or form body are replaced by
// kLogMask, while header, cookie and parameter names stay readable.
#pragma once

#include <string>

constexpr const char* kLogMask = "***";

// A request text (header block and body) with the Authorization credentials,
// the values of its Cookie line and the secret parameter of its query and
// form body masked.
std::string MaskRequestForLog(const std::string& request);
// A URL with the secret parameter of its query and the password of its
// user information masked.
std::string MaskUrlForLog(const std::string& url);
// "a=1&key=2": the value of the secret parameter masked ("a=1&key=***").
std::string MaskFormParameters(const std::string& text);
// A response header block with the values of its Set-Cookie lines masked.
std::string MaskResponseHeadersForLog(const std::string& headerBlock);
// One Set-Cookie value ("name=value; attributes") with the value masked.
std::string MaskSetCookieValue(const std::string& value);

// Writes the text and a newline to standard error (or output) and flushes.
void LogError(const std::string& line);
void LogOutput(const std::string& line);
