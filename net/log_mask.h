// Diagnostic lines of the HTTP client. Secrets are masked: credentials after
// an Authorization scheme, every cookie value, and the values of the query
// and form fields its caller names as secret are replaced by kLogMask, while
// header, cookie and field names stay readable. Whatever may have come from
// the network (the response head, cookies, a redirect's target) is written
// with its control bytes escaped (util/printable_text.h), so a server cannot
// drive the terminal or forge a log line; a request or header block keeps its
// own CRLF line breaks.
#pragma once

#include <string>
#include <vector>

constexpr const char* kLogMask = "***";

// Names of query and form fields whose values must not reach a log.
using SecretFieldNames = std::vector<std::string>;

// A request text (header block and body) with the Authorization credentials,
// the values of its Cookie line and the secret fields of its query and form
// body masked, each line printable.
std::string MaskRequestForLog(const std::string& request, const SecretFieldNames& secretFields);
// A URL with the secret fields of its query and the password of its user
// information masked, printable.
std::string MaskUrlForLog(const std::string& url, const SecretFieldNames& secretFields);
// "a=1&key=2" with "key" secret: "a=1&key=***".
std::string MaskFormParameters(const std::string& text, const SecretFieldNames& secretFields);
// A response header block with the values of its Set-Cookie lines masked,
// each line printable.
std::string MaskResponseHeadersForLog(const std::string& headerBlock);
// One Set-Cookie value ("name=value; attributes") with the value masked.
std::string MaskSetCookieValue(const std::string& value);

// Writes the text and a newline to standard error (or output) and flushes.
void LogError(const std::string& line);
void LogOutput(const std::string& line);
