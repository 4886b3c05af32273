// Random keys and salts from OpenSSL's CSPRNG.
#pragma once

#include <string>

// `count` random bytes in `out`; false when the generator fails.
bool SecureRandomBytes(size_t count, std::string& out);

// `length` random ASCII letters and digits, each of the 62 equally likely;
// false when the generator fails.
bool SecureRandomAlnum(size_t length, std::string& out);
