// Builds signed API requests the way the client does, so that each server
// test can change one part of an otherwise valid request.
#pragma once

#include <cctype>
#include <cstdint>
#include <ctime>
#include <string>

#include "util/hmac_sha256.h"

inline int64_t LocalNow() {
    return static_cast<int64_t>(std::time(nullptr));
}

// Form encoding with upper-case hex (the server must accept either case);
// spaces as "+".
inline std::string FormEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

struct CSignedCall {
    std::string method = "login";
    std::string key;
    std::string secret;
    std::string data = "{}";
    std::string timestamp = std::to_string(LocalNow());

    std::string Signature() const {
        return HmacSha256(method + "?key=" + key + "&data=" + data + "&timestamp=" + timestamp,
                          secret);
    }
    std::string Form() const {
        return "key=" + key + "&data=" + FormEncode(data) + "&timestamp=" + timestamp +
               "&hash=" + Signature();
    }
};

// A "glStats" document as the program writes it (seven string members in
// its order), with `extensions` as the GL extension list.
inline std::string ReportDocument(const std::string& renderer,
                                  const std::string& extensions = "GL_ARB_multisample") {
    return "{\"glVersion\":\"4.5 (Compatibility Profile) Mesa 22.3.6\","
           "\"glRenderer\":\"" +
           renderer + "\",\"glVendor\":\"Mesa\",\"glPlatform\":\"GLX\",\"glExtensions\":\"" +
           extensions +
           "\",\"glPlatformExtensions\":\"GLX_ARB_multisample\",\"hostName\":\"host\"}";
}

inline std::string Base64(const std::string& text) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(text[i]) << 16) |
                     (static_cast<unsigned char>(text[i + 1]) << 8) |
                     static_cast<unsigned char>(text[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < text.size()) {
        unsigned v = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) {
            v |= static_cast<unsigned char>(text[i + 1]) << 8;
        }
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < text.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

inline std::string BasicAuth(const std::string& user, const std::string& password) {
    return "Basic " + Base64(user + ":" + password);
}
