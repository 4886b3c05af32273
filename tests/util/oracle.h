// An independent SHA-256 and HMAC-SHA-256 as reference results for the
// digest tests: OpenSSL, or Windows' own (CNG) on Windows.
#pragma once

#ifdef _WIN32
#include "tests/support/cng_digest.h"
#else
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

#include <cstdint>
#include <random>
#include <string>

#include "util/hex.h"

#ifdef _WIN32
// The digest is raw bytes in a string and may contain zeros, so its size bounds the conversion,
// not a terminator.
inline std::string OracleSha256Hex(const std::string& message) {
    const std::string digest = CngSha256(message);
    return LowerHex(reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
}

inline std::string OracleHmacSha256Hex(const std::string& message, const std::string& key) {
    const std::string digest = CngHmacSha256(message, key);
    return LowerHex(reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
}
#else
// EVP_Digest sets `n` to the 32 bytes written, which gives 64 hex digits; the buffer has room for
// OpenSSL's largest digest.
inline std::string OracleSha256Hex(const std::string& message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(message.data(), message.size(), digest, &n, EVP_sha256(), nullptr);
    return LowerHex(digest, n);
}

inline std::string OracleHmacSha256Hex(const std::string& message, const std::string& key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // HMAC takes the key before the message, the reverse of this function's own order.
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &n);
    return LowerHex(digest, n);
}
#endif

inline std::string RandomBytes(std::mt19937& rng, size_t n) {
    // The standard defines this distribution for int but not for char types, so each byte is drawn
    // as an int and narrowed. With `n` of 0 the generator does not advance.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(rng));
    }
    return bytes;
}
