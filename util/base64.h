// Base64 (RFC 4648 section 4): the standard alphabet with "=" padding and no
// line breaks, as HTTP Basic credentials carry it.
#pragma once

#include <string>

// Four characters for every started group of three bytes.
std::string Base64Encode(const std::string& bytes);

// Strict: whole groups of four characters of the alphabet, "=" only as the
// last one or two characters. False on anything else, with `out`
// unspecified. Bits left over beside the padding are ignored.
bool Base64Decode(const std::string& text, std::string& out);
