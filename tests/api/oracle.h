// OpenSSL's HMAC-SHA-256, the independent oracle for the client's signatures.
#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>

#include "util/hex.h"

inline std::string OracleHmacSha256(const std::string& message, const std::string& key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &size);
    return LowerHex(digest, size);
}
