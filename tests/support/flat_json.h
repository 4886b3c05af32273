// A strict reader for flat JSON objects of string members (the statistics
// report the program sends and the server stores), written for the tests:
// a malformed document fails the test rather than yielding half its fields.
#pragma once

#include <string>
#include <utility>
#include <vector>

using CJsonMembers = std::vector<std::pair<std::string, std::string>>;

// False unless `text` is exactly one object of string members (JSON
// whitespace allowed between tokens): raw control bytes, unknown escapes,
// unpaired surrogates, trailing text... Values come back decoded, \uXXXX as
// UTF-8, members in document order.
bool ReadFlatJsonObject(const std::string& text, CJsonMembers& members);

// The value of member `name`, or the empty string.
std::string MemberValue(const CJsonMembers& members, const std::string& name);
