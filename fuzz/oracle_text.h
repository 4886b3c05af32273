// Small byte-text helpers for the fuzz targets' own checks, written apart
// from the library code those checks judge.
#pragma once

#include <string>

// A byte below 0x20, or DEL: never allowed on a request line or header line.
inline bool IsControlByte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

inline bool HasControlByte(const std::string& text) {
    for (char c : text) {
        if (IsControlByte(c)) {
            return true;
        }
    }
    return false;
}

// Without the spaces and tabs around it.
inline std::string TrimSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

inline std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}
