/*
 * Decides whether a signed envelope is accepted. The timestamp is parsed, then compared with the
 * window, and the signature is worked out last, so a stale envelope costs no hashing.
 */
#include "apiserver/web/envelope.h"

#include <openssl/crypto.h>

namespace {

constexpr size_t kMaxTimestampDigits = 18;

}  // namespace

// The sizes must be compared first, since CRYPTO_memcmp reads a.size() bytes from both strings.
bool ConstantTimeEquals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// `out` is written only on success. A lone "-" has 0 digits and fails.
bool ParseTimestamp(const std::string& text, int64_t& out) {
    size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    size_t digits = text.size() - start;
    if (digits == 0 || digits > kMaxTimestampDigits) {
        return false;
    }
    int64_t value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    out = start ? -value : value;
    return true;
}

EEnvelopeCheck CheckEnvelope(const std::string& method, const SEnvelope& envelope,
                             const std::string& secret, int64_t now, int64_t windowSeconds) {
    int64_t timestamp = 0;
    if (!ParseTimestamp(envelope.timestamp, timestamp)) {
        return EEnvelopeCheck::kBadTimestamp;
    }
    // Taking the smaller from the larger keeps the distance from going negative. With `now` 1000
    // and a window of 300, the timestamps 700 to 1300 pass and 699 is stale.
    int64_t distance = timestamp > now ? timestamp - now : now - timestamp;
    if (distance > windowSeconds) {
        return EEnvelopeCheck::kStaleTimestamp;
    }
    std::string expected = EnvelopeSignature(method, envelope, secret);
    if (!ConstantTimeEquals(expected, envelope.hash)) {
        return EEnvelopeCheck::kBadSignature;
    }
    return EEnvelopeCheck::kAccepted;
}
