// Base64Encode on arbitrary bytes: RFC 4648 length and alphabet, padding only
// at the end; a strict decoder written here and the reference server's
// decoder (which reads the client's Authorization lines) give the bytes back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "apiserver/signin/basic_auth.h"
#include "fuzz_check.h"
#include "net/http_request.h"

namespace {

// The value of a base64 character, or -1.
int SextetOf(char c) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t at = c == '\0' ? std::string::npos : kAlphabet.find(c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// Strict: whole groups of four, "=" only as the last one or two characters.
bool Decode(const std::string& text, std::string& bytes) {
    if (text.size() % 4 != 0) {
        return false;
    }
    const size_t padding = text.size() >= 2 && text.compare(text.size() - 2, 2, "==") == 0 ? 2
                           : !text.empty() && text.back() == '='                           ? 1
                                                                                           : 0;
    uint32_t bits = 0;
    int bitCount = 0;
    for (size_t i = 0; i < text.size() - padding; ++i) {
        const int sextet = SextetOf(text[i]);
        if (sextet < 0) {
            return false;
        }
        bits = (bits << 6) | static_cast<uint32_t>(sextet);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes += static_cast<char>((bits >> bitCount) & 0xFF);
        }
    }
    // The bits left over from a padded group must be zero.
    return (bits & ((1u << bitCount) - 1)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string encoded = CHTTPRequest::Base64Encode(text);
    Require(encoded.size() == (size + 2) / 3 * 4, "four characters per started group of three");
    std::string decoded;
    Require(Decode(encoded, decoded), "the encoding is strict base64");
    Require(decoded == text, "decoding gives the bytes back");
    std::string serverDecoded;
    Require(DecodeBase64(encoded, serverDecoded) && serverDecoded == text,
            "the server's decoder gives the bytes back");
    return 0;
}
