// An HMAC-SHA-256 of two strings under a key, as 64 hex digits: without the
// key neither string can be read from it nor guessed and checked against it.
#pragma once

#include <string>

// The first string's length goes in front, so ("a:b", "c") and ("a", "b:c")
// hash differently.
std::string KeyedPairHash(const std::string& first, const std::string& second,
                          const std::string& key);
