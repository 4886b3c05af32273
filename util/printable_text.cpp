/*
 * Rewrites text byte by byte, so that a newline, for example, comes out as the four characters
 * \x0a.
 */
#include "util/printable_text.h"

#include "util/hex.h"

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;

}  // namespace

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Unsigned, so bytes from 0x80 up do not compare as below 0x20.
    for (unsigned char c : text) {
        if (c < kFirstPrintable || c == kDelete) {
            out += "\\x";
            out += kLowerHexDigits[c >> 4];
            out += kLowerHexDigits[c & 0xF];
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}
