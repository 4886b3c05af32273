/*
 * Answers the web API's requests. Handle splits the target into method name and query, sends a
 * bare base path to the unsigned time check and the rest to Call. Call works in stages (envelope
 * and signature, method name, report form, sign-in, storing), and the first stage that fails
 * decides the status. SignIn goes from cheap tests to dear ones, and its throttle, remembered
 * credentials and hash gate carry over from one request to the next.
 */
#include "apiserver/api_service.h"

#include <ctime>
#include <map>

#include "apiserver/basic_auth.h"
#include "apiserver/envelope.h"
#include "apiserver/report_document.h"

namespace {

// The one answer to every envelope that fails, whatever the reason, so that
// the answer does not tell whether an application key exists.
const char kRefused[] = "request refused";
// Checked against when the key is unknown, so that a refusal takes as long
// either way.
const char kUnknownKeySecret[] = "no application has this secret";
// How long a client should wait when every password hash turn is taken.
constexpr int64_t kBusyRetryAfterSeconds = 2;

}  // namespace

// Inside the initialiser list `settings` names the parameter, so hashGate gets its limits whatever
// order the members are declared in.
CApiService::CApiService(CApiDatabase& database, const CApiSettings& settings)
    : database(database),
      settings(settings),
      hashGate(settings.hashesAtOnce, settings.hashesWaiting) {}

// The shifted clock serves the time check, the envelope's time window and the stored reports; the
// throttle and the remembered credentials read their own clocks, without the offset.
int64_t CApiService::Now() const {
    return static_cast<int64_t>(std::time(nullptr)) + settings.clockOffset;
}

CHttpAnswer CApiService::TimeCheck(const std::string& clientTime) const {
    int64_t client = 0;
    if (!ParseTimestamp(clientTime, client)) {
        return TextAnswer(400, "timeCheck needs whole seconds");
    }
    // The client adds this to its own clock: with the server at 1000 and the client at 940 the
    // body is "60".
    return TextAnswer(200, std::to_string(Now() - client));
}

// accountId counts only with kAccepted, since the account lookup may fill it before the password
// proves wrong. retryAfterSeconds counts only with kThrottled and kBusy.
CApiService::ESignIn CApiService::SignIn(const std::string& authorization,
                                         const std::string& clientAddress, int64_t& accountId,
                                         int64_t& retryAfterSeconds) {
    std::string user;
    std::string password;
    if (!ParseBasicAuthorization(authorization, user, password)) {
        return ESignIn::kRefused;
    }
    auto now = CVerifiedCredentials::Clock::now();
    if (verified.Find(user, password, now, accountId)) {
        return ESignIn::kAccepted;
    }
    if (!throttle.Admit(user, clientAddress, now, retryAfterSeconds)) {
        return ESignIn::kThrottled;
    }
    // Held until SignIn returns, so the password work for known and unknown users alike runs
    // within the turn.
    CHashTurn turn(hashGate);
    if (!turn.Entered()) {
        // Not the client's failure: take back the counts Admit made.
        throttle.Withdraw(user, clientAddress);
        retryAfterSeconds = kBusyRetryAfterSeconds;
        return ESignIn::kBusy;
    }
    CPasswordHash stored;
    bool right = false;
    if (database.FindAccount(user, accountId, stored)) {
        right = VerifyPassword(password, stored);
    } else {
        SpendVerificationTime(password);
    }
    if (!right) {
        // Read afresh, because hashing has taken time since `now`.
        throttle.Failed(user, clientAddress, CSignInThrottle::Clock::now());
        return ESignIn::kRefused;
    }
    throttle.Succeeded(user, clientAddress);
    verified.Remember(user, password, accountId, CVerifiedCredentials::Clock::now());
    return ESignIn::kAccepted;
}

CHttpAnswer CApiService::Call(const std::string& method, const std::string& form,
                              const std::string& authorization, const std::string& clientAddress) {
    std::map<std::string, std::string> fields;
    CEnvelope envelope;
    if (!ParseForm(form, fields) || !ExtractEnvelope(fields, envelope)) {
        return TextAnswer(401, kRefused);
    }
    int64_t applicationId = 0;
    std::string secret;
    bool known = database.FindApplication(envelope.key, applicationId, secret);
    EEnvelopeCheck check = CheckEnvelope(method, envelope, known ? secret : kUnknownKeySecret,
                                         Now(), settings.windowSeconds);
    // `known` must be tested too: an envelope signed under the fallback secret could pass
    // CheckEnvelope.
    if (!known || check != EEnvelopeCheck::kAccepted) {
        return TextAnswer(401, kRefused);
    }
    if (method != "login" && method != "glStats") {
        return TextAnswer(404, "unknown method");
    }
    std::map<std::string, std::string> members;
    // Checked before the sign-in, so a malformed report costs neither a throttle count nor a hash
    // turn. The parsed members are not used further; the raw data is what gets stored.
    if (method == "glStats" && !ParseReportDocument(envelope.data, members)) {
        return TextAnswer(400, "the report is not a JSON object with the expected string members");
    }
    int64_t accountId = 0;
    int64_t retryAfter = 0;
    switch (SignIn(authorization, clientAddress, accountId, retryAfter)) {
        case ESignIn::kAccepted:
            break;
        case ESignIn::kThrottled:
            return RetryLaterAnswer(429, "too many failed sign-ins; try again later", retryAfter);
        case ESignIn::kBusy:
            return RetryLaterAnswer(503, "too many sign-ins at once; try again later", retryAfter);
        case ESignIn::kRefused:
        default:
            return TextAnswer(401, "wrong user name or password");
    }
    if (method == "login") {
        return TextAnswer(200, "Logged in.");
    }
    int64_t reportId = 0;
    if (!database.StoreReport(accountId, applicationId, Now(), envelope.data, reportId)) {
        return TextAnswer(500, "the report could not be stored");
    }
    return TextAnswer(200, "Thank you! Report " + std::to_string(reportId) + " stored.");
}

CHttpAnswer CApiService::Handle(const CHttpRequest& request) {
    std::string path = TargetPath(request.target);
    std::string query = TargetQuery(request.target);
    // Cuts by length without comparing the prefix, so the caller must pass only targets under the
    // base path; substr throws on a shorter one.
    std::string method = path.substr(std::string(kApiBasePath).size());
    if (method.empty()) {
        std::map<std::string, std::string> fields;
        bool isTimeCheck =
            request.method == "GET" && ParseForm(query, fields) && fields.count("timeCheck") == 1;
        return isTimeCheck ? TimeCheck(fields["timeCheck"])
                           : TextAnswer(400, "expected ?timeCheck=SECONDS");
    }
    // A GET carries the envelope in the URL, the other methods in the body
    // (or, lacking one, in the URL).
    bool inUrl = request.method == "GET" || request.body.empty();
    return Call(method, inUrl ? query : request.body, request.authorization, request.clientAddress);
}
