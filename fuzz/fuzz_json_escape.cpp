// JsonEscape on arbitrary bytes gives valid JSON string content (RFC 8259
// section 7): read back by a strict reader written here, it is the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "webapi/stats_writer.h"

namespace {

// The short escapes of RFC 8259 section 7, each letter followed by the byte
// it stands for.
constexpr char kShortEscapes[] = "\"\"\\\\//b\bf\fn\nr\rt\t";

// \uXXXX at `text[at]` (after the "u"); false unless four hex digits name a
// code point below 0x100, the only ones JsonEscape writes.
bool ReadCodeUnit(const std::string& text, size_t at, std::string& out) {
    static const std::string kHex = "0123456789abcdef";
    if (text.size() - at < 4) {
        return false;
    }
    size_t value = 0;
    for (size_t k = 0; k < 4; ++k) {
        char c = text[at + k];
        c = c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
        const size_t digit = kHex.find(c);
        if (digit == std::string::npos) {
            return false;
        }
        value = value * 16 + digit;
    }
    if (value >= 0x100) {
        return false;
    }
    out += static_cast<char>(value);
    return true;
}

// The content between the quotes of a JSON string, unescaped.
bool ReadJsonString(const std::string& text, std::string& out) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == '"') {
            return false;
        }
        if (c != '\\') {
            out += c;
        } else if (++i == text.size()) {
            return false;
        } else if (text[i] == 'u') {
            if (!ReadCodeUnit(text, i + 1, out)) {
                return false;
            }
            i += 4;
        } else {
            const char* escape = nullptr;
            for (const char* e = kShortEscapes; *e != '\0'; e += 2) {
                escape = *e == text[i] ? e : escape;
            }
            if (escape == nullptr) {
                return false;
            }
            out += escape[1];
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string readBack;
    Require(ReadJsonString(JsonEscape(text), readBack), "the escaped text is a JSON string");
    Require(readBack == text, "reading it back gives the input");
    return 0;
}
