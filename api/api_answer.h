// What the program needs from the web API's last answer besides its body:
// which check refused a 401, when to try again after a 429 or 503, whether a
// redirect was refused for the password's sake, and the server's own short
// text for the dialog and the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/http_failure.h"

// Characters (not bytes) of the server's text kept, the "…" included.
constexpr size_t kMaxServerTextChars = 200;
// A Retry-After with more digits than this is not taken (over 30 years).
constexpr size_t kMaxRetryAfterDigits = 9;

// The Api-Refusal header of a 401 (webapi/api_refusal.h).
enum class EApiRefusal {
    kNotSaid,      // no header, or a value this program does not know
    kSignature,    // the envelope: key, secret or clock
    kCredentials,  // the user name or the password
};

struct SApiAnswer {
    int32_t status = 0;  // 0 when no answer was read
    EHttpFailure failure = EHttpFailure::kNone;
    EApiRefusal refusal = EApiRefusal::kNotSaid;
    // Retry-After in seconds; -1 without one, or in the HTTP-date form, which
    // is not read (the reference server sends seconds).
    int64_t retryAfterSeconds = -1;
    // The exchange stopped at a redirect from https to plain http, which is
    // not followed while a password is set; the redirect is the answer.
    bool redirectLeftHttps = false;
    // ServerShortText of the body.
    std::string serverText;
};

// The header's value as one of the known refusals (any case, blanks around).
EApiRefusal ParseApiRefusal(const std::string& value);

// Retry-After in the delta-seconds form (digits only, blanks around); -1 for
// anything else, the HTTP-date form included.
int64_t ParseRetryAfter(const std::string& value);

// The body's first line as UTF-8 text fit to show: control bytes, invalid
// UTF-8 and invisible format characters dropped, blanks around trimmed, and
// cut to kMaxServerTextChars characters ending in "…" when longer.
std::string ServerShortText(const std::string& body);
