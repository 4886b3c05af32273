// Reading UTF-8 one sequence at a time, for text from a driver or a server
// that should be UTF-8 and may not be; writing it from code points and from
// the toolkit's wide strings.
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

// Appends the UTF-8 form of `codePoint` (at most U+10FFFF, no surrogate).
void AppendUtf8(uint32_t codePoint, std::string& out);

// `text` as UTF-8: UTF-16 where wchar_t has 16 bits (Windows), else UTF-32.
// A code unit that is no character (a surrogate without its other half, a
// value past U+10FFFF) becomes U+FFFD, so that no input empties or cuts the
// text as a failed conversion would.
std::string WideToUtf8(const std::wstring& text);
