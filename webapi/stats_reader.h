// Reads the "glStats" document (webapi/stats_document.h) strictly, as the
// server takes it: anything else is refused whole, so a malformed report is
// never stored or taken for a good one.
#pragma once

#include <map>
#include <string>
#include <vector>

// Reads `text` as a flat JSON object of string members (ReadFlatJsonObject:
// no name given twice, values decoded, bytes from 0x80 up kept as they are)
// with every name of kStatsMembers present; other members are allowed.
// False, with `out` unspecified, for anything else.
bool ReadStatsDocument(const std::string& text, std::map<std::string, std::string>& out);

// The names of an extension list member, in order; runs of the separator
// and separators at either end give no empty name.
std::vector<std::string> SplitExtensionList(const std::string& list);
