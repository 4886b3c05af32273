// The signed envelope every API call carries: key, data, timestamp and hash,
// either as a form-encoded body or as the URL's query.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// Decodes a form-encoded text ("a=1&b=x+y") into `out`. "+" is a space and
// "%hh" a byte (either case of hex digit). False on a malformed escape or a
// name given twice, since either makes the envelope ambiguous.
bool ParseForm(const std::string& text, std::map<std::string, std::string>& out);

struct CEnvelope {
    std::string key;
    std::string data;
    std::string timestamp;  // as sent: it is part of the signed text
    std::string hash;
};

// Takes the four fields from a decoded form; false when one is missing.
bool ExtractEnvelope(const std::map<std::string, std::string>& form, CEnvelope& out);

// The text the client signs: the method name, then the query made of the raw
// (not encoded) fields, without the hash.
std::string SignedText(const std::string& method, const CEnvelope& envelope);

// 64 lowercase hex digits of HMAC-SHA-256(message, key), computed by OpenSSL.
std::string HmacSha256Hex(const std::string& message, const std::string& key);

// Compares two byte strings in time that depends only on their lengths.
bool ConstantTimeEquals(const std::string& a, const std::string& b);

// A decimal timestamp: an optional minus and 1 to 18 digits (so it cannot
// overflow). False for anything else.
bool ParseTimestamp(const std::string& text, int64_t& out);

enum class EEnvelopeCheck {
    kAccepted,
    kBadTimestamp,    // not a number
    kStaleTimestamp,  // further than the window from the server's clock, either way
    kBadSignature,
};

// Checks the timestamp against `now` within `windowSeconds` and the hash
// against the signing secret.
EEnvelopeCheck CheckEnvelope(const std::string& method, const CEnvelope& envelope,
                             const std::string& secret, int64_t now, int64_t windowSeconds);
