// JsonEscape on arbitrary bytes gives valid JSON string content (RFC 8259
// section 7): read back by a strict reader written here, it is the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/stats_document.h"
#include "fuzz_check.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The content between the quotes of a JSON string, unescaped. Escapes of
// code points from 0x100 up never come from JsonEscape, so they fail here.
bool ReadJsonString(const std::string& text, std::string& out) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == '"') {
            return false;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == text.size()) {
            return false;
        }
        switch (text[i]) {
            case '"':
            case '\\':
            case '/':
                out += text[i];
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                if (text.size() - i < 5) {
                    return false;
                }
                int value = 0;
                for (size_t k = 1; k <= 4; ++k) {
                    const int digit = HexValue(text[i + k]);
                    if (digit < 0) {
                        return false;
                    }
                    value = value * 16 + digit;
                }
                if (value > 0xFF) {
                    return false;
                }
                out += static_cast<char>(value);
                i += 4;
                break;
            }
            default:
                return false;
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
