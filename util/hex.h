// Hexadecimal digits, as chunk sizes, percent-escapes, digests and
// signatures write them.
#pragma once

#include <cstddef>
#include <string>

// The lowercase digits by value: kLowerHexDigits[10] is 'a'.
constexpr char kLowerHexDigits[] = "0123456789abcdef";

// `size` bytes as lowercase hexadecimal, two digits per byte, high half
// first.
inline std::string LowerHex(const unsigned char* bytes, size_t size) {
    std::string hex;
    hex.reserve(2 * size);
    for (size_t i = 0; i < size; ++i) {
        hex += kLowerHexDigits[bytes[i] >> 4];
        hex += kLowerHexDigits[bytes[i] & 0xF];
    }
    return hex;
}

// The value of one hexadecimal digit in either case, or -1 for any other byte.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
