#include "webapi/form_encoding.h"

#include "util/hex.h"

namespace {

bool PassesUnencoded(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool DecodeComponent(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else {
            if (text.size() - i < 3) {
                return false;
            }
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return true;
}

}  // namespace

std::string FormEncode(const std::string& text, EFormSpace space) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (PassesUnencoded(byte)) {
            out += c;
        } else if (c == ' ' && space == EFormSpace::kPlus) {
            out += '+';
        } else {
            out += '%';
            out += kLowerHexDigits[byte >> 4];
            out += kLowerHexDigits[byte & 0x0f];
        }
    }
    return out;
}

bool ParseForm(const std::string& text, CFormFields& out) {
    out.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            const std::string pair = text.substr(start, end - start);
            const size_t equals = pair.find('=');
            std::string name;
            std::string value;
            if (!DecodeComponent(pair.substr(0, equals), name) ||
                (equals != std::string::npos && !DecodeComponent(pair.substr(equals + 1), value)) ||
                !out.emplace(name, value).second) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}
