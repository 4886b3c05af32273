// Reads a stored statistics report: one JSON object whose members are all
// strings. Strict enough that a malformed document fails the test rather
// than yielding half its fields.
#pragma once

#include <string>
#include <utility>
#include <vector>

using CReportMembers = std::vector<std::pair<std::string, std::string>>;

// False unless `text` is exactly one object of string members; values come
// back decoded (\uXXXX as UTF-8), in document order.
bool ReadReportDocument(const std::string& text, CReportMembers& members);

// The value of member `name`, or the empty string.
std::string MemberValue(const CReportMembers& members, const std::string& name);
