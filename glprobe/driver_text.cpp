#include "glprobe/driver_text.h"

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the sequence led by `lead` and the smallest code point it may
// encode (anything below is an overlong form); 0 for a byte that cannot lead.
int SequenceLength(unsigned char lead, unsigned long* minimum) {
    if (lead < 0x80) {
        *minimum = 0;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        *minimum = 0x80;
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        *minimum = 0x800;
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        *minimum = 0x10000;
        return 4;
    }
    return 0;
}

}  // namespace

bool IsValidUtf8(const std::string& text) {
    constexpr unsigned long kMaxCodePoint = 0x10FFFF;
    constexpr unsigned long kSurrogateFirst = 0xD800;
    constexpr unsigned long kSurrogateLast = 0xDFFF;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        unsigned long minimum = 0;
        int length = SequenceLength(lead, &minimum);
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        unsigned long codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            unsigned char byte = static_cast<unsigned char>(text[i + k]);
            if (!IsContinuation(byte)) {
                return false;
            }
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        if (codePoint < minimum || codePoint > kMaxCodePoint ||
            (codePoint >= kSurrogateFirst && codePoint <= kSurrogateLast)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string DriverText(const char* bytes) {
    if (bytes == nullptr) {
        return std::string();
    }
    std::string text(bytes);
    return IsValidUtf8(text) ? text : std::string();
}

std::string DriverText(const unsigned char* bytes) {
    return DriverText(reinterpret_cast<const char*>(bytes));
}
