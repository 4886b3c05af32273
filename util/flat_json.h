// A strict reader of flat JSON objects: one object (RFC 8259) whose member
// values are all strings, as the statistics report is written. Anything else
// is refused whole rather than read in part, so a malformed report is never
// stored or taken for a good one.
#pragma once

#include <string>
#include <utility>
#include <vector>

using CJsonMembers = std::vector<std::pair<std::string, std::string>>;

// False unless `text` is exactly one object of string members with no name
// given twice (JSON whitespace allowed around tokens): no nested values, no
// numbers, no raw control bytes, unknown escapes, unpaired surrogates or
// trailing text. Names and values come back decoded, \uXXXX as UTF-8; bytes
// from 0x80 up are kept as they are, since a report carries the system's own
// encoding. Members come in document order; `members` is unspecified on
// failure.
bool ReadFlatJsonObject(const std::string& text, CJsonMembers& members);

// The value of member `name`, or the empty string.
std::string MemberValue(const CJsonMembers& members, const std::string& name);
