// CHFApi: settings, the clock check and the signed envelope.
#include "api/hf_api.h"

#include <cctype>
#include <ctime>
#include <limits>

#include "net/http_request.h"
#include "webapi/envelope.h"

namespace {

int64_t SystemClock() {
    return static_cast<int64_t>(std::time(nullptr));
}

// The ASCII-to-integer rule: leading white space, an optional sign, then
// decimal digits up to the first other byte; no digits give 0. Saturates
// instead of overflowing on absurdly long numbers.
int64_t ParseLeadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const int64_t limit = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}

}  // namespace

CHFApi::CHFApi() : baseUrl(DefaultBaseUrl()) {}

// A stream still open closes with its request, which the member owns.
CHFApi::~CHFApi() = default;

std::string CHFApi::DefaultBaseUrl() {
    return GLOAMTEST_DEFAULT_API_URL;
}

void CHFApi::SetAppKey(const std::string& applicationKey, const std::string& secret) {
    appKey = applicationKey;
    signingSecret = secret;
}

void CHFApi::SetCredentials(const std::string& userName, const std::string& userPassword) {
    user = userName;
    password = userPassword;
}

void CHFApi::SetBaseUrl(const std::string& url) {
    baseUrl = url;
}

bool CHFApi::SendsPasswordInClear() const {
    CUrlParts parts;
    return !user.empty() && SplitUrl(baseUrl, parts) && TravelsInClear(parts);
}

void CHFApi::SetClock(ClockFunction clockFunction) {
    clock = clockFunction;
}

int64_t CHFApi::Now() const {
    return clock ? clock() : SystemClock();
}

void CHFApi::Prepare(CHTTPRequest& request, const CDeadline& deadline) const {
    request.limits = timeLimits;
    request.caFile = caFile;
    request.deadline = deadline;
    request.cancel = &cancelSignal;
    // The key stays out of the log lines; the signature, which holds for
    // one timestamp alone, is shown.
    request.secretFields = {kEnvelopeKeyField};
}

void CHFApi::CheckTime() {
    CheckTimeWithin(CDeadline::In(timeLimits.totalMs));
}

void CHFApi::CheckTimeWithin(const CDeadline& deadline) {
    const int64_t started = Now();
    {
        // No credentials and no extra headers: the check is not signed.
        CHTTPRequest request;
        Prepare(request, deadline);
        request.Execute(baseUrl + "?" + kTimeCheckField + "=" + std::to_string(started), "");
        lastFailure = request.failure;
        // A body cut short is no offset: its digits may be missing some.
        if (request.status == 200 && request.finished) {
            clockOffset = ParseLeadingInteger(request.BodyText());
        }
    }
    // Recorded whatever the outcome, so a failed check also holds off the
    // next one.
    lastClockCheck = started;
}

std::string CHFApi::BuildSignedQuery(const std::string& method, const std::string& data,
                                     bool isGet) {
    // One clock reading serves both texts, so they always agree. The offset
    // comes from the server; an absurd one saturates rather than overflows.
    const int64_t now = Now();
    int64_t serverTime;
    if (clockOffset > 0 && now > std::numeric_limits<int64_t>::max() - clockOffset) {
        serverTime = std::numeric_limits<int64_t>::max();
    } else if (clockOffset < 0 && now < std::numeric_limits<int64_t>::min() - clockOffset) {
        serverTime = std::numeric_limits<int64_t>::min();
    } else {
        serverTime = now + clockOffset;
    }
    SEnvelope envelope;
    envelope.key = appKey;
    envelope.data = data;
    envelope.timestamp = std::to_string(serverTime);
    envelope.hash = EnvelopeSignature(method, envelope, signingSecret);
    return EnvelopeForm(envelope, isGet ? EFormSpace::kPercent : EFormSpace::kPlus);
}
