#include "api/stats_document.h"

#include <cstdio>

#include "util/string_util.h"

namespace {

// Bytes below this are control characters that JSON strings may not hold raw.
constexpr unsigned char kFirstPrintable = 0x20;

// The control bytes without a short escape become \u00XX.
std::string EscapeOtherControlBytes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < kFirstPrintable) {
            char escaped[7];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string JsonEscape(std::string text) {
    // The backslash goes first, so the backslashes inserted by the later
    // steps are not doubled; ReplaceAll never rescans inserted text.
    CStringUtil::ReplaceAll(text, "\\", "\\\\");
    CStringUtil::ReplaceAll(text, "/", "\\/");
    CStringUtil::ReplaceAll(text, "\"", "\\\"");
    CStringUtil::ReplaceAll(text, "\b", "\\b");
    CStringUtil::ReplaceAll(text, "\f", "\\f");
    CStringUtil::ReplaceAll(text, "\n", "\\n");
    CStringUtil::ReplaceAll(text, "\r", "\\r");
    CStringUtil::ReplaceAll(text, "\t", "\\t");
    return EscapeOtherControlBytes(text);
}

std::string BuildStatsDocument(const SStatsValues& v) {
    return "{\"glVersion\":\"" + JsonEscape(v.version) + "\"," + "\"glRenderer\":\"" +
           JsonEscape(v.renderer) + "\"," + "\"glVendor\":\"" + JsonEscape(v.vendor) + "\"," +
           "\"glPlatform\":\"" + JsonEscape(v.platformName) + "\"," + "\"glExtensions\":\"" +
           JsonEscape(v.glExtensions) + "\"," + "\"glPlatformExtensions\":\"" +
           JsonEscape(v.platformExtensions) + "\"," + "\"hostName\":\"" + JsonEscape(v.hostName) +
           "\"}";
}
