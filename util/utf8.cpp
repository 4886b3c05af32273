#include "util/utf8.h"

namespace {

constexpr uint32_t kMaxCodePoint = 0x10FFFF;
constexpr uint32_t kSurrogateFirst = 0xD800;
constexpr uint32_t kSurrogateLast = 0xDFFF;
constexpr uint32_t kLowSurrogateFirst = 0xDC00;
constexpr uint32_t kReplacement = 0xFFFD;

bool IsSurrogate(uint32_t unit) {
    return unit >= kSurrogateFirst && unit <= kSurrogateLast;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the sequence led by `lead` and the smallest code point it may
// encode (anything below is an overlong form); 0 for a byte that cannot lead.
size_t SequenceLength(unsigned char lead, uint32_t& minimum) {
    if (lead < 0x80) {
        minimum = 0;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        minimum = 0x80;
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        minimum = 0x800;
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        minimum = 0x10000;
        return 4;
    }
    return 0;
}

}  // namespace

size_t DecodeUtf8Sequence(const std::string& text, size_t at, uint32_t& codePoint) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    uint32_t minimum = 0;
    const size_t length = SequenceLength(lead, minimum);
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    uint32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        const unsigned char byte = static_cast<unsigned char>(text[at + k]);
        if (!IsContinuation(byte)) {
            return 0;
        }
        value = (value << 6) | (byte & 0x3Fu);
    }
    if (value < minimum || value > kMaxCodePoint || IsSurrogate(value)) {
        return 0;
    }
    codePoint = value;
    return length;
}

bool IsValidUtf8(const std::string& text) {
    uint32_t codePoint = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = DecodeUtf8Sequence(text, at, codePoint);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

void AppendUtf8(uint32_t codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string WideToUtf8(const std::wstring& text) {
    // Only UTF-16 pairs surrogates; in UTF-32 every surrogate stands alone.
    constexpr bool kUtf16 = sizeof(wchar_t) == 2;
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        uint32_t unit = static_cast<uint32_t>(text[at]);
        if (kUtf16 && unit >= kSurrogateFirst && unit < kLowSurrogateFirst &&
            at + 1 < text.size()) {
            const uint32_t low = static_cast<uint32_t>(text[at + 1]);
            if (low >= kLowSurrogateFirst && low <= kSurrogateLast) {
                unit = 0x10000 + ((unit - kSurrogateFirst) << 10) + (low - kLowSurrogateFirst);
                ++at;
            }
        }
        AppendUtf8(IsSurrogate(unit) || unit > kMaxCodePoint ? kReplacement : unit, out);
    }
    return out;
}
