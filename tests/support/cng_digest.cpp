/*
 * Computes SHA-256 digests, plain or keyed, through CNG. Both public functions go through
 * CngDigest, which opens a provider, creates a hash, feeds the message and reads the digest in
 * that order.
 */
#include "tests/support/cng_digest.h"

#include <windows.h>

#include <bcrypt.h>

namespace {

// One digest with CNG; an HMAC when `key` is given. An empty result when
// any step fails, which no test expects.
std::string CngDigest(const std::string& message, const std::string* key) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    // A secret is accepted at hash creation only if the provider was opened for HMAC. The pointer
    // decides, not the length, so an empty key still gives an HMAC.
    const ULONG flags = key != nullptr ? BCRYPT_ALG_HANDLE_HMAC_FLAG : 0;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, flags) != 0) {
        return std::string();
    }
    std::string digest(32, '\0');
    BCRYPT_HASH_HANDLE hash = nullptr;
    PUCHAR secret =
        key != nullptr ? reinterpret_cast<PUCHAR>(const_cast<char*>(key->data())) : nullptr;
    const ULONG secretSize = key != nullptr ? static_cast<ULONG>(key->size()) : 0;
    // Once a step fails the later ones are skipped, but the handles below are still released, the
    // hash before its provider.
    bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, secret, secretSize, 0) == 0;
    ok = ok && BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(message.data())),
                              static_cast<ULONG>(message.size()), 0) == 0;
    ok = ok && BCryptFinishHash(hash, reinterpret_cast<PUCHAR>(&digest[0]),
                                static_cast<ULONG>(digest.size()), 0) == 0;
    if (hash != nullptr) {
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return ok ? digest : std::string();
}

}  // namespace

std::string CngSha256(const std::string& message) {
    return CngDigest(message, nullptr);
}

std::string CngHmacSha256(const std::string& message, const std::string& key) {
    return CngDigest(message, &key);
}
