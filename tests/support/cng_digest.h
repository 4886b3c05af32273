// Windows' own SHA-256 and HMAC-SHA-256 (CNG, bcrypt.dll): the independent
// oracle of the digest tests where OpenSSL is not at hand. Raw digests.
#pragma once

#include <string>

std::string CngSha256(const std::string& message);
std::string CngHmacSha256(const std::string& message, const std::string& key);
