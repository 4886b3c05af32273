// A strict reader for the flat JSON objects of the statistics report (string
// members only), written for the tests: it checks that the document is valid
// JSON of that shape and returns the members in document order.
#pragma once

#include <string>
#include <utility>
#include <vector>

using CJsonMembers = std::vector<std::pair<std::string, std::string>>;

// False when `text` is not exactly one object of string members (raw control
// bytes, unknown escapes, trailing text...). Values come back as UTF-8, with
// \uXXXX below 0x80 as one byte.
bool ReadFlatJsonObject(const std::string& text, CJsonMembers& members);
