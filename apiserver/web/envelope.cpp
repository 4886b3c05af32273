#include "apiserver/web/envelope.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "util/hex.h"

namespace {

constexpr size_t kMaxTimestampDigits = 18;

bool DecodeComponent(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            if (i + 2 >= text.size()) {
                return false;
            }
            int high = HexDigitValue(text[i + 1]);
            int low = HexDigitValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return true;
}

}  // namespace

bool ParseForm(const std::string& text, std::map<std::string, std::string>& out) {
    out.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            std::string name;
            std::string value;
            if (!DecodeComponent(pair.substr(0, eq), name) ||
                (eq != std::string::npos && !DecodeComponent(pair.substr(eq + 1), value))) {
                return false;
            }
            if (!out.emplace(name, value).second) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

bool ExtractEnvelope(const std::map<std::string, std::string>& form, CEnvelope& out) {
    const struct {
        const char* name;
        std::string* field;
    } fields[] = {
        {"key", &out.key}, {"data", &out.data}, {"timestamp", &out.timestamp}, {"hash", &out.hash}};
    for (const auto& f : fields) {
        auto it = form.find(f.name);
        if (it == form.end()) {
            return false;
        }
        *f.field = it->second;
    }
    return true;
}

std::string SignedText(const std::string& method, const CEnvelope& envelope) {
    return method + "?key=" + envelope.key + "&data=" + envelope.data +
           "&timestamp=" + envelope.timestamp;
}

std::string HmacSha256Hex(const std::string& message, const std::string& key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &size);
    const char* const kHex = kLowerHexDigits;
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

bool ConstantTimeEquals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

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

EEnvelopeCheck CheckEnvelope(const std::string& method, const CEnvelope& envelope,
                             const std::string& secret, int64_t now, int64_t windowSeconds) {
    int64_t timestamp = 0;
    if (!ParseTimestamp(envelope.timestamp, timestamp)) {
        return EEnvelopeCheck::kBadTimestamp;
    }
    int64_t distance = timestamp > now ? timestamp - now : now - timestamp;
    if (distance > windowSeconds) {
        return EEnvelopeCheck::kStaleTimestamp;
    }
    std::string expected = HmacSha256Hex(SignedText(method, envelope), secret);
    if (!ConstantTimeEquals(expected, envelope.hash)) {
        return EEnvelopeCheck::kBadSignature;
    }
    return EEnvelopeCheck::kAccepted;
}
