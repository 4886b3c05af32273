// HMAC (RFC 2104) over SHA-256, the signature of every web API request.
#pragma once

#include <string>

// Returns the HMAC-SHA-256 of `message` under `key` (both arbitrary bytes) as
// 64 lowercase hexadecimal digits.
std::string HmacSha256(const std::string& message, const std::string& key);
