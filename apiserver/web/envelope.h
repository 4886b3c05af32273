// The server's check of the signed envelope (webapi/envelope.h): the
// timestamp within the window of the server's clock and the signature under
// the application's secret.
#pragma once

#include <cstdint>
#include <string>

#include "webapi/envelope.h"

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
EEnvelopeCheck CheckEnvelope(const std::string& method, const SEnvelope& envelope,
                             const std::string& secret, int64_t now, int64_t windowSeconds);
