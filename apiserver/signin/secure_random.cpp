/*
 * Draws random bytes from RAND_bytes and turns them into letters and digits by rejection, leaving
 * `out` empty if the alphanumeric draw fails.
 */
#include "apiserver/signin/secure_random.h"

#include <openssl/rand.h>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned kAlphabetSize = sizeof(kAlphabet) - 1;
// Bytes at or above this would favour the first letters (256 % 62 != 0), so
// they are drawn again.
constexpr unsigned kUnbiasedLimit = 256 - 256 % kAlphabetSize;

}  // namespace

bool SecureRandomBytes(size_t count, std::string& out) {
    out.assign(count, '\0');
    if (count == 0) {
        return true;
    }
    return RAND_bytes(reinterpret_cast<unsigned char*>(&out[0]), static_cast<int>(count)) == 1;
}

bool SecureRandomAlnum(size_t length, std::string& out) {
    out.clear();
    // Another pool is drawn when dropped bytes leave the result short.
    while (out.size() < length) {
        std::string pool;
        if (!SecureRandomBytes(length, pool)) {
            out.clear();
            return false;
        }
        for (char c : pool) {
            unsigned value = static_cast<unsigned char>(c);
            // 256 % 62 is 8, so the limit is 248: bytes 0 to 247 map four to each character, and
            // 248 to 255 are dropped.
            if (value < kUnbiasedLimit && out.size() < length) {
                out.push_back(kAlphabet[value % kAlphabetSize]);
            }
        }
    }
    return true;
}
