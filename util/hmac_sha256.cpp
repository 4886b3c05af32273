#include "util/hmac_sha256.h"

#include <cstring>

#include "util/sha256.h"

std::string HmacSha256(const std::string& message, const std::string& key) {
    constexpr int kB = CSHA256::kBlockSize;
    CSHA256 sha;

    // A key longer than a block is replaced by its digest; every key is then
    // zero-padded to a whole block.
    uint8_t keyBlock[kB] = {};
    if (key.size() > static_cast<size_t>(kB)) {
        sha.HashString(key);
        std::memcpy(keyBlock, sha.Digest().get(), CSHA256::kDigestSize);
    } else {
        std::memcpy(keyBlock, key.data(), key.size());
    }

    uint8_t innerPad[kB];
    uint8_t outerPad[kB];
    for (int i = 0; i < kB; ++i) {
        innerPad[i] = keyBlock[i] ^ 0x36;
        outerPad[i] = keyBlock[i] ^ 0x5c;
    }

    sha.Init();
    sha.Update(innerPad, kB);
    sha.Update(message);
    sha.Final();
    const std::unique_ptr<uint8_t[]> innerDigest = sha.Digest();

    sha.Init();
    sha.Update(outerPad, kB);
    sha.Update(innerDigest.get(), CSHA256::kDigestSize);
    sha.Final();

    return sha.HexDigest();
}
