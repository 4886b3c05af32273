#include "util/base64.h"

#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kGroupBytes = 3;
constexpr size_t kGroupChars = 4;
constexpr char kPadding = '=';

// The value of one character of the alphabet, or -1.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

uint32_t ByteAt(const std::string& bytes, size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
}

}  // namespace

std::string Base64Encode(const std::string& bytes) {
    std::string encoded;
    encoded.reserve((bytes.size() + kGroupBytes - 1) / kGroupBytes * kGroupChars);
    for (size_t i = 0; i < bytes.size(); i += kGroupBytes) {
        const uint32_t group =
            ByteAt(bytes, i) << 16 | ByteAt(bytes, i + 1) << 8 | ByteAt(bytes, i + 2);
        const size_t present = bytes.size() - i;  // 1, 2, or 3 and more
        encoded += kAlphabet[group >> 18 & 63];
        encoded += kAlphabet[group >> 12 & 63];
        encoded += present > 1 ? kAlphabet[group >> 6 & 63] : kPadding;
        encoded += present > 2 ? kAlphabet[group & 63] : kPadding;
    }
    return encoded;
}

bool Base64Decode(const std::string& text, std::string& out) {
    out.clear();
    if (text.size() % kGroupChars != 0) {
        return false;
    }
    out.reserve(text.size() / kGroupChars * kGroupBytes);
    for (size_t i = 0; i < text.size(); i += kGroupChars) {
        // Padding counts only in the last group; anywhere else "=" is not
        // of the alphabet and refused below.
        size_t padding = 0;
        if (i + kGroupChars == text.size() && text[i + 3] == kPadding) {
            padding = text[i + 2] == kPadding ? 2 : 1;
        }
        uint32_t group = 0;
        for (size_t j = 0; j < kGroupChars; ++j) {
            const int sextet = j < kGroupChars - padding ? SextetOf(text[i + j]) : 0;
            if (sextet < 0) {
                return false;
            }
            group = group << 6 | static_cast<uint32_t>(sextet);
        }
        out += static_cast<char>(group >> 16);
        if (padding < 2) {
            out += static_cast<char>(group >> 8 & 0xff);
        }
        if (padding < 1) {
            out += static_cast<char>(group & 0xff);
        }
    }
    return true;
}
