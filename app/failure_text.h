// Plain words for a web API exchange that went wrong, for the login dialog
// and the run log.
#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "api/api_answer.h"
#include "net/http_failure.h"

// A Retry-After up to this many seconds is said in seconds, longer ones in
// minutes, from this many minutes on in hours.
constexpr int64_t kMaxWaitSaidInSeconds = 119;
constexpr int64_t kMinWaitSaidInHours = 120;

// What the words name besides the answer itself.
struct SFailureContext {
    std::string baseUrl;
    std::string caFile;  // the extra CA file, for "cannot be read"
    wxString keySource;  // where the key and the secret came from (DescribeKeySource)
    CTimeLimits limits;  // for "no answer within ..."
};

// "host:port" of the base URL, the port always written; the URL itself when
// it does not split.
std::string DescribeServer(const std::string& baseUrl);

// "Try again in 30 seconds." from a Retry-After; "Try again later." without.
wxString DescribeRetryAfter(int64_t seconds);

// The line under the login fields after a refused sign-in: which check
// refused it, an exchange that failed (status 0) or any other answer,
// followed by the server's own short text when it sent one.
wxString DescribeLoginFailure(const SApiAnswer& answer, const SFailureContext& context);

// The sentence after "Error N!" in the log when the report was not taken.
wxString DescribeReportFailure(const SApiAnswer& answer, const SFailureContext& context);
