/*
 * Turns the outcome of a web API exchange into a sentence for the user. The two public functions
 * for sign-ins and reports lead to Describe, which splits on the status: 0 means no answer was
 * read and the failure kind explains why, while any other status is explained by DescribeStatus.
 * The context supplies the addresses, files and limits that the sentences name. Nothing here keeps
 * state or touches the network.
 */
#include "app/failure_text.h"

#include "net/url.h"

namespace {

constexpr int32_t kStatusUnauthorized = 401;
constexpr int32_t kStatusNotFound = 404;
constexpr int32_t kStatusTooManyRequests = 429;
constexpr int32_t kStatusUnavailable = 503;
constexpr int64_t kSecondsPerMinute = 60;

// What was under way, for the sentences that name it.
enum class EExchange { kSignIn, kReport };

// Rounds up, so a limit of 1500 ms reads as "2 seconds" and a short one of 1 ms as "1 second", not
// zero.
wxString Seconds(int milliseconds) {
    const int seconds = (milliseconds + 999) / 1000;
    return wxString::Format(seconds == 1 ? "%d second" : "%d seconds", seconds);
}

wxString Server(const SFailureContext& context) {
    return wxString::FromUTF8(DescribeServer(context.baseUrl));
}

// An https server that could not be verified (or a CA file that could not
// be read): the same sentence in the login dialog and in the run's log.
wxString NotVerified(const SFailureContext& context, EHttpFailure failure) {
    // An unreadable CA file is a local problem, so the sentence names the file instead of blaming
    // the server's certificate.
    if (failure == EHttpFailure::kCaFileUnreadable) {
        return "The CA file " + wxString::FromUTF8(context.caFile) +
               " cannot be read, so the web API at " + Server(context) +
               " was not verified; nothing was sent.";
    }
    return "The web API at " + Server(context) + " was not verified (" + DescribeFailure(failure) +
           "); nothing was sent.";
}

// No answer was read: why, in the words of the exchange's failure.
wxString DescribeNoAnswer(const SFailureContext& context, EHttpFailure failure) {
    const wxString server = Server(context);
    // There is no default case, so a compiler that checks switches over enums can point out a
    // failure kind added later. Until it gets a case, such a kind falls through to the general
    // sentence at the end, as kNone does.
    switch (failure) {
        case EHttpFailure::kNone:
            break;
        case EHttpFailure::kBadUrl:
            return "The web API's address is not understood: " +
                   wxString::FromUTF8(context.baseUrl);
        case EHttpFailure::kNameNotResolved:
            return "The web API's host name was not found (" + server + ").";
        case EHttpFailure::kConnectionRefused:
            return "The web API at " + server + " refused the connection.";
        case EHttpFailure::kConnectTimedOut:
            return "No connection to the web API at " + server + " within " +
                   Seconds(context.limits.connectMs) + ".";
        case EHttpFailure::kConnectFailed:
            return "Could not connect to the web API at " + server + ".";
        case EHttpFailure::kNoAnswer:
            // This names the idle limit, the time without any data, whereas kOutOfTime below names
            // the limit for the whole exchange.
            return "No answer from the web API in " + Seconds(context.limits.idleMs) + ".";
        case EHttpFailure::kConnectionLost:
            return "The connection to the web API was lost before its answer was complete.";
        case EHttpFailure::kMalformedResponse:
            return "The web API's answer was not valid HTTP.";
        case EHttpFailure::kResponseTooLarge:
            return "The web API's answer was too large.";
        case EHttpFailure::kOutOfTime:
            return "No complete answer from the web API within " + Seconds(context.limits.totalMs) + ".";
        case EHttpFailure::kCancelled:
            return "Cancelled; nothing more was sent.";
        case EHttpFailure::kCertificateUntrusted:
        case EHttpFailure::kCertificateWrongName:
        case EHttpFailure::kCertificateExpired:
        case EHttpFailure::kCertificateNotYetValid:
        case EHttpFailure::kSecureConnectionFailed:
        case EHttpFailure::kCaFileUnreadable:
            return NotVerified(context, failure);
    }
    return "The web API gave no answer.";
}

// An answer other than 200, by what it says.
wxString DescribeStatus(const SApiAnswer& answer, const SFailureContext& context,
                        EExchange exchange) {
    const bool signIn = exchange == EExchange::kSignIn;
    // Tested before the status, so that the user learns why the exchange stopped instead of seeing
    // only a number.
    if (answer.redirectLeftHttps) {
        return "The web API at " + Server(context) +
               " redirected to plain http; the password is not sent unencrypted, so " +
               (signIn ? "the sign-in stopped." : "the report was not sent.");
    }
    switch (answer.status) {
        case kStatusUnauthorized:
            // A 401 has different remedies: a refused signature points to the application key, the
            // secret or the clock, and refused credentials to what the user typed. When the answer
            // gives neither reason, only the refusal itself is stated.
            if (answer.refusal == EApiRefusal::kSignature) {
                return "The web API refused this program's signature: check the application key "
                       "and signing secret in " +
                       context.keySource + ", and the computer's clock.";
            }
            if (answer.refusal == EApiRefusal::kCredentials) {
                return "Wrong user name or password.";
            }
            return signIn ? "The web API refused the sign-in (401)."
                          : "The web API refused the report (401).";
        case kStatusNotFound:
            return "The web API address was not found (404): " +
                   wxString::FromUTF8(context.baseUrl) +
                   " (it must name the web API's path, ending in \"/\").";
        case kStatusTooManyRequests:
            return "The web API has had too many attempts (429). " +
                   DescribeRetryAfter(answer.retryAfterSeconds);
        case kStatusUnavailable:
            return "The web API is busy (503). " + DescribeRetryAfter(answer.retryAfterSeconds);
        default:
            return wxString::Format("The web API answered %d.", static_cast<int>(answer.status));
    }
}

// The server's own text is added only when an answer arrived; with status 0 the failure kind alone
// decides the words.
wxString Describe(const SApiAnswer& answer, const SFailureContext& context, EExchange exchange) {
    if (answer.status == 0) {
        return DescribeNoAnswer(context, answer.failure);
    }
    wxString text = DescribeStatus(answer, context, exchange);
    if (!answer.serverText.empty()) {
        text += " The web API said: \"" + wxString::FromUTF8(answer.serverText) + "\"";
    }
    return text;
}

}  // namespace

std::string DescribeServer(const std::string& baseUrl) {
    CUrlParts parts;
    if (!SplitUrl(baseUrl, parts)) {
        // An address that does not split is shown as it was given, so the user can still recognise
        // it in the message.
        return baseUrl;
    }
    return parts.host + ":" + std::to_string(parts.port);
}

// Waits are rounded up, never down, so that nobody is told to come back too early. A negative
// value stands for no known wait.
wxString DescribeRetryAfter(int64_t seconds) {
    if (seconds < 0) {
        return "Try again later.";
    }
    if (seconds <= kMaxWaitSaidInSeconds) {
        // The cast is needed because %d expects an int and the value is 64 bits wide.
        return wxString::Format(
            seconds == 1 ? "Try again in %d second." : "Try again in %d seconds.",
            static_cast<int>(seconds));
    }
    // 119 seconds is still said in seconds, 120 becomes 2 minutes and 121 becomes 3. Minutes
    // therefore start at 2 and need no singular form.
    const int64_t minutes = (seconds + kSecondsPerMinute - 1) / kSecondsPerMinute;
    // Compares the rounded minutes: 7140 seconds is 119 minutes, but 7141 rounds up to 120 and is
    // said as 2 hours. Hours therefore need no singular either, and 121 minutes becomes 3 hours.
    if (minutes < kMinWaitSaidInHours) {
        return wxString::Format("Try again in %d minutes.", static_cast<int>(minutes));
    }
    const int64_t hours = (minutes + kSecondsPerMinute - 1) / kSecondsPerMinute;
    // ParseRetryAfter keeps the seconds within nine digits, so an int holds them.
    return wxString::Format("Try again in %d hours.", static_cast<int>(hours));
}

wxString DescribeLoginFailure(const SApiAnswer& answer, const SFailureContext& context) {
    // Every failure to connect reads as "cannot reach", with the reason; the
    // ones of an unverified server say more.
    if (answer.status == 0 && !IsVerificationFailure(answer.failure)) {
        // Failures handled here never reach DescribeNoAnswer, so its sentences for them appear
        // only for reports. Changing the wording there leaves the login dialog as it is.
        return "Cannot reach the web API at " + Server(context) + " (" +
               DescribeFailure(answer.failure) + ").";
    }
    return Describe(answer, context, EExchange::kSignIn);
}

// Has no "cannot reach" shortcut like the login's, so each failure kind gets its own sentence from
// DescribeNoAnswer, with the time limit where one ran out.
wxString DescribeReportFailure(const SApiAnswer& answer, const SFailureContext& context) {
    return Describe(answer, context, EExchange::kReport);
}
