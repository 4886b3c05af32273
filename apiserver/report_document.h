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

// Reads `text` as one JSON object (RFC 8259) whose every member value is a
// string, with no name given twice and every name of kReportMembers present.
// String values are decoded (escapes undone, \u as UTF-8); bytes from 0x80
// up are kept as they are, since the program sends the system's own
// encoding. False, with `out` unspecified, for anything else.
bool ParseReportDocument(const std::string& text, std::map<std::string, std::string>& out);
