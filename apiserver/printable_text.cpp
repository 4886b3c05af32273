/*
 * Escapes control bytes for display and formats Unix times as UTC text.
 */
#include "apiserver/printable_text.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;

}  // namespace

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Unsigned, so bytes from 0x80 up do not compare as negative and get escaped.
    for (unsigned char c : text) {
        if (c < kFirstPrintable || c == kDelete) {
            // Holds four characters and the NUL: a newline becomes \x0a.
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\x%02x", c);
            out += escape;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string UtcTime(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // gmtime_r fills our own struct; gmtime's shared one could be overwritten by another thread.
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}
