// HTTP Basic credentials (RFC 7617) from an Authorization header value.
#pragma once

#include <string>

// Standard base64 (RFC 4648) with padding; false on any other character or a
// wrong length.
bool DecodeBase64(const std::string& text, std::string& out);

// "Basic <base64 of user:password>"; the scheme name in any case. The user
// name ends at the first colon; the password may hold colons. False when the
// value is not of this form.
bool ParseBasicAuthorization(const std::string& headerValue, std::string& user,
                             std::string& password);
