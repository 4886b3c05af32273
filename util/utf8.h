// Reading UTF-8 one sequence at a time, for text from a driver or a server
// that should be UTF-8 and may not be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The length in bytes of the sequence at `text[at]` when it is well formed
// (shortest form, no surrogate, at most U+10FFFF), with its code point in
// `codePoint`; 0 otherwise.
size_t DecodeUtf8Sequence(const std::string& text, size_t at, uint32_t& codePoint);

// True when all of `text` is well-formed UTF-8.
bool IsValidUtf8(const std::string& text);
