#include "apiserver/signin/basic_auth.h"

#include <strings.h>

namespace {

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

}  // namespace

bool DecodeBase64(const std::string& text, std::string& out) {
    out.clear();
    if (text.size() % 4 != 0) {
        return false;
    }
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int padding = 0;
        if (last && text[i + 3] == '=') {
            padding = text[i + 2] == '=' ? 2 : 1;
        }
        unsigned bits = 0;
        for (int j = 0; j < 4; ++j) {
            int value = j < 4 - padding ? Base64Value(text[i + j]) : 0;
            if (value < 0) {
                return false;
            }
            bits = (bits << 6) | static_cast<unsigned>(value);
        }
        out.push_back(static_cast<char>(bits >> 16));
        if (padding < 2) {
            out.push_back(static_cast<char>((bits >> 8) & 0xff));
        }
        if (padding < 1) {
            out.push_back(static_cast<char>(bits & 0xff));
        }
    }
    return true;
}

bool ParseBasicAuthorization(const std::string& headerValue, std::string& user,
                             std::string& password) {
    static const char kScheme[] = "Basic ";
    constexpr size_t kSchemeLength = sizeof(kScheme) - 1;
    if (headerValue.size() < kSchemeLength ||
        strncasecmp(headerValue.c_str(), kScheme, kSchemeLength) != 0) {
        return false;
    }
    size_t start = headerValue.find_first_not_of(' ', kSchemeLength);
    std::string decoded;
    if (start == std::string::npos || !DecodeBase64(headerValue.substr(start), decoded)) {
        return false;
    }
    size_t colon = decoded.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    user = decoded.substr(0, colon);
    password = decoded.substr(colon + 1);
    return true;
}
