#include "webapi/stats_writer.h"

#include <cstdio>
#include <utility>

#include "util/string_util.h"
#include "webapi/stats_document.h"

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
    const std::pair<const char*, const std::string*> members[] = {
        {kStatsVersion, &v.version},         {kStatsRenderer, &v.renderer},
        {kStatsVendor, &v.vendor},           {kStatsPlatform, &v.platformName},
        {kStatsExtensions, &v.glExtensions}, {kStatsPlatformExtensions, &v.platformExtensions},
        {kStatsHostName, &v.hostName},
    };
    static_assert(
        sizeof members / sizeof members[0] == sizeof kStatsMembers / sizeof kStatsMembers[0],
        "one value for each member a report holds");
    std::string document = "{";
    for (const auto& member : members) {
        if (document.size() > 1) {
            document += ',';
        }
        document += std::string("\"") + member.first + "\":\"" + JsonEscape(*member.second) + '"';
    }
    return document + "}";
}
