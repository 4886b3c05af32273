/*
 * Makes and checks password hashes through one helper, Derive, so that a new hash, a check and a
 * spent check do the same work for the same count. VerifyPassword derives again from the salt and
 * count stored with the hash.
 */
#include "apiserver/signin/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "apiserver/signin/secure_random.h"

namespace {

bool Derive(const std::string& password, const std::string& salt, int iterations,
            std::string& out) {
    // A record that was never filled has a count of 0 and is refused here.
    if (iterations <= 0) {
        return false;
    }
    out.assign(kPasswordHashSize, '\0');
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(out.size()),
                             reinterpret_cast<unsigned char*>(&out[0])) == 1;
}

}  // namespace

bool HashPassword(const std::string& password, int iterations, CPasswordHash& out) {
    if (iterations < kMinPasswordIterations || iterations > kMaxPasswordIterations) {
        return false;
    }
    out.iterations = iterations;
    return SecureRandomBytes(kPasswordSaltSize, out.salt) &&
           Derive(password, out.salt, out.iterations, out.hash);
}

bool VerifyPassword(const std::string& password, const CPasswordHash& stored) {
    std::string computed;
    // CRYPTO_memcmp reads the same length from both sides, so unequal sizes must be refused first.
    if (!Derive(password, stored.salt, stored.iterations, computed) ||
        computed.size() != stored.hash.size()) {
        return false;
    }
    return CRYPTO_memcmp(computed.data(), stored.hash.data(), computed.size()) == 0;
}

void SpendVerificationTime(const std::string& password, int iterations) {
    std::string ignored;
    // The salt's value does not matter here, only that its length matches a real one.
    Derive(password, std::string(kPasswordSaltSize, '\0'), iterations, ignored);
}
