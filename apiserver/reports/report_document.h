// The "glStats" document: a JSON object of string members, of which the
// seven that the program sends must all be present.
#pragma once

#include <map>
#include <string>

// The members every report carries, in the order the program writes them.
constexpr const char* kReportMembers[] = {
    "glVersion",    "glRenderer",           "glVendor", "glPlatform",
    "glExtensions", "glPlatformExtensions", "hostName",
};

// Reads `text` as a flat JSON object of string members (ReadFlatJsonObject:
// no name given twice, values decoded, bytes from 0x80 up kept as they are)
// with every name of kReportMembers present. False, with `out` unspecified,
// for anything else.
bool ParseReportDocument(const std::string& text, std::map<std::string, std::string>& out);
