// Writes the "glStats" document (webapi/stats_document.h) from narrow
// (UTF-8) values, as the program sends it.
#pragma once

#include <string>

// Escapes a narrow string for use inside a JSON string value. Beside the
// named escapes (\\ \/ \" \b \f \n \r \t), every other byte below 0x20 is
// written as \u00XX so the document is always valid JSON; bytes from 0x80 up
// are copied unchanged.
std::string JsonEscape(std::string text);

struct SStatsValues {
    std::string version;
    std::string renderer;
    std::string vendor;
    std::string platformName;
    std::string glExtensions;        // names joined by kStatsExtensionSeparator
    std::string platformExtensions;  // likewise
    std::string hostName;
};

// {"glVersion":"..","glRenderer":"..","glVendor":"..","glPlatform":"..",
//  "glExtensions":"..","glPlatformExtensions":"..","hostName":".."}: every
// member of kStatsMembers in its order, no whitespace outside the values.
std::string BuildStatsDocument(const SStatsValues& values);
