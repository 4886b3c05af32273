// An independent HMAC-SHA-256, the oracle for the client's signatures:
// OpenSSL's, or Windows' own (CNG) on Windows.
#pragma once

#ifdef _WIN32
#include "tests/support/cng_digest.h"
#else
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

#include <string>

#include "util/hex.h"

inline std::string OracleHmacSha256(const std::string& message, const std::string& key) {
#ifdef _WIN32
    const std::string digest = CngHmacSha256(message, key);
#else
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), bytes, &size);
    const std::string digest(reinterpret_cast<const char*>(bytes), size);
#endif
    return LowerHex(reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
}
