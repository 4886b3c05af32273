#include "app/failure_text.h"

#include "net/url.h"

namespace {

constexpr int32_t kStatusUnauthorized = 401;

wxString Seconds(int milliseconds) {
    const int seconds = (milliseconds + 999) / 1000;
    return wxString::Format(seconds == 1 ? "%d second" : "%d seconds", seconds);
}

// An https server that could not be verified (or a CA file that could not
// be read): the same sentence in the login dialog and in the run's log.
wxString NotVerified(const wxString& server, EHttpFailure failure) {
    return "The web API at " + server + " was not verified (" + DescribeFailure(failure) +
           "); nothing was sent.";
}

}  // namespace

std::string DescribeServer(const std::string& baseUrl) {
    CUrlParts parts;
    if (!SplitUrl(baseUrl, parts)) {
        return baseUrl;
    }
    return parts.host + ":" + std::to_string(parts.port);
}

wxString DescribeLoginFailure(int32_t status, EHttpFailure failure, const std::string& baseUrl) {
    if (status == kStatusUnauthorized) {
        return "Wrong user name or password.";
    }
    if (status == 0 && IsVerificationFailure(failure)) {
        return NotVerified(wxString::FromUTF8(DescribeServer(baseUrl)), failure);
    }
    if (status == 0) {
        return "Cannot reach the web API at " + wxString::FromUTF8(DescribeServer(baseUrl)) + " (" +
               DescribeFailure(failure) + ").";
    }
    return wxString::Format("The web API answered %d.", static_cast<int>(status));
}

wxString DescribeReportFailure(int32_t status, EHttpFailure failure, const std::string& baseUrl,
                               const CTimeLimits& limits) {
    const wxString server = wxString::FromUTF8(DescribeServer(baseUrl));
    switch (failure) {
        case EHttpFailure::kNone:
            break;
        case EHttpFailure::kBadUrl:
            return "The web API's address is not understood: " + wxString::FromUTF8(baseUrl);
        case EHttpFailure::kNameNotResolved:
            return "The web API's host name was not found (" + server + ").";
        case EHttpFailure::kConnectionRefused:
            return "The web API at " + server + " refused the connection.";
        case EHttpFailure::kConnectTimedOut:
            return "No connection to the web API at " + server + " within " +
                   Seconds(limits.connectMs) + ".";
        case EHttpFailure::kConnectFailed:
            return "Could not connect to the web API at " + server + ".";
        case EHttpFailure::kNoAnswer:
            return "No answer from the web API in " + Seconds(limits.idleMs) + ".";
        case EHttpFailure::kConnectionLost:
            return "The connection to the web API was lost before its answer was complete.";
        case EHttpFailure::kMalformedResponse:
            return "The web API's answer was not valid HTTP.";
        case EHttpFailure::kResponseTooLarge:
            return "The web API's answer was too large.";
        case EHttpFailure::kOutOfTime:
            return "No complete answer from the web API within " + Seconds(limits.totalMs) + ".";
        case EHttpFailure::kCancelled:
            return "Cancelled; nothing more was sent.";
        case EHttpFailure::kCertificateUntrusted:
        case EHttpFailure::kCertificateWrongName:
        case EHttpFailure::kCertificateExpired:
        case EHttpFailure::kCertificateNotYetValid:
        case EHttpFailure::kSecureConnectionFailed:
        case EHttpFailure::kCaFileUnreadable:
            return NotVerified(server, failure);
    }
    return wxString::Format("The web API answered %d.", static_cast<int>(status));
}
