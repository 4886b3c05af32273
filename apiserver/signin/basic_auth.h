// HTTP Basic credentials (RFC 7617) from an Authorization header value.
#pragma once

#include <string>

// "Basic <base64 of user:password>"; the scheme name in any case. The user
// name ends at the first colon; the password may hold colons. False when the
// value is not of this form.
bool ParseBasicAuthorization(const std::string& headerValue, std::string& user,
                             std::string& password);
