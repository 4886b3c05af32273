/*
 * Answers the API's requests, from the target's path to a finished HTTP answer. Handle splits the
 * target into method and envelope, answers a clock check itself and passes the rest to Call. Call
 * lets a request through one gate after another: the signed envelope, the method's name, the
 * report's form, then the player's password, and only then stores anything. The order matters,
 * since each gate's answer tells the caller more than the one before. One clock, Now, serves the
 * clock check, the envelope's window and the time stored with a report.
 */
#include "apiserver/web/api_service.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>

#include "apiserver/reports/report_results.h"
#include "apiserver/signin/basic_auth.h"
#include "apiserver/web/envelope.h"
#include "webapi/api_refusal.h"
#include "webapi/form_encoding.h"
#include "webapi/stats_reader.h"

namespace {

// The one answer to every envelope that fails, whatever the reason, so that
// the answer does not tell whether an application key exists.
const char kRefused[] = "request refused";
// Checked against when the key is unknown, so that a refusal takes as long
// either way.
const char kUnknownKeySecret[] = "no application has this secret";
// Used both for the password checks and in the WWW-Authenticate header.
const char kPlayersRealm[] = "players";
// A throttled sign-in is answered after its wait or this, whichever is
// shorter: long enough to slow a guesser that waits for each answer, short
// enough that the held connections stay few.
constexpr std::chrono::milliseconds kMaxThrottledHold{1000};

// Every refused envelope gets this same answer, byte for byte.
CHttpAnswer RefusedEnvelope() {
    CHttpAnswer answer = TextAnswer(401, kRefused);
    answer.headers.emplace_back(kApiRefusalHeader, kApiRefusalSignature);
    return answer;
}

}  // namespace

CApiService::CApiService(CApiDatabase& database, CPasswordChecks& passwords,
                         const CApiSettings& settings)
    : database(database), passwords(passwords), settings(settings) {}

int64_t CApiService::Now() const {
    return static_cast<int64_t>(std::time(nullptr)) + settings.clockOffset;
}

// With the server at 1000 and the client at 990 the answer is "10", the seconds to add to the
// client's clock; it is negative when the client is ahead.
CHttpAnswer CApiService::TimeCheck(const std::string& clientTime) const {
    int64_t client = 0;
    if (!ParseTimestamp(clientTime, client)) {
        return TextAnswer(400, "timeCheck needs whole seconds");
    }
    return TextAnswer(200, std::to_string(Now() - client));
}

// A header that cannot be parsed is refused before the password checks see it, so `accountId` and
// `retryAfterSeconds` keep the caller's values.
EPasswordCheck CApiService::SignIn(const std::string& authorization,
                                   const std::string& clientAddress, int64_t& accountId,
                                   int64_t& retryAfterSeconds) {
    std::string user;
    std::string password;
    if (!ParseBasicAuthorization(authorization, user, password)) {
        return EPasswordCheck::kRefused;
    }
    auto lookup = [this](const std::string& name, int64_t& id, CPasswordHash& stored) {
        return database.FindAccount(name, id, stored);
    };
    return passwords.Check(kPlayersRealm, user, password, clientAddress, lookup, accountId,
                           retryAfterSeconds);
}

// Meant for any result but kAccepted; if that comes in all the same, it gets the 401 of a refusal.
CHttpAnswer RefusedSignIn(EPasswordCheck check, int64_t retryAfterSeconds) {
    switch (check) {
        case EPasswordCheck::kThrottled: {
            CHttpAnswer answer = RetryLaterAnswer(429, "too many failed sign-ins; try again later",
                                                  retryAfterSeconds);
            // A wait of 30 seconds gives min(30000 ms, 1000 ms), so the answer is held for one
            // second while the client is still told the full 30.
            answer.holdFor =
                std::min(std::chrono::milliseconds(retryAfterSeconds * 1000), kMaxThrottledHold);
            return answer;
        }
        case EPasswordCheck::kBusy:
            return RetryLaterAnswer(503, "too many sign-ins at once; try again later",
                                    retryAfterSeconds);
        case EPasswordCheck::kRefused:
        case EPasswordCheck::kAccepted:
        default: {
            CHttpAnswer answer = TextAnswer(401, "wrong user name or password");
            // Tells this 401 from the one for a refused envelope, which has the same status but
            // another value in this header.
            answer.headers.emplace_back(kApiRefusalHeader, kApiRefusalCredentials);
            answer.headers.emplace_back("WWW-Authenticate",
                                        std::string("Basic realm=\"") + kPlayersRealm + "\"");
            return answer;
        }
    }
}

CHttpAnswer CApiService::Call(const std::string& method, const std::string& form,
                              const std::string& authorization, const std::string& clientAddress) {
    CFormFields fields;
    SEnvelope envelope;
    if (!ParseForm(form, fields) || !ReadEnvelope(fields, envelope)) {
        return RefusedEnvelope();
    }
    int64_t applicationId = 0;
    std::string secret;
    // The result is kept and not acted on yet, so that the envelope check runs for an unknown key
    // as well.
    bool known = database.FindApplication(envelope.key, applicationId, secret);
    EEnvelopeCheck check = CheckEnvelope(method, envelope, known ? secret : kUnknownKeySecret,
                                         Now(), settings.windowSeconds);
    // `known` must be tested too: an envelope signed with kUnknownKeySecret would pass the check
    // itself.
    if (!known || check != EEnvelopeCheck::kAccepted) {
        return RefusedEnvelope();
    }
    // Comes after the envelope check, so that only a caller with a valid signature learns which
    // methods exist.
    if (method != "login" && method != "glStats") {
        return TextAnswer(404, "unknown method");
    }
    std::map<std::string, std::string> members;
    // Parsed before the sign-in, so a malformed report costs no password check; `members` is used
    // again below to judge the report.
    if (method == "glStats" && !ReadStatsDocument(envelope.data, members)) {
        return TextAnswer(400, "the report is not a JSON object with the expected string members");
    }
    int64_t accountId = 0;
    int64_t retryAfter = 0;
    EPasswordCheck signIn = SignIn(authorization, clientAddress, accountId, retryAfter);
    if (signIn != EPasswordCheck::kAccepted) {
        return RefusedSignIn(signIn, retryAfter);
    }
    if (method == "login") {
        return TextAnswer(200, "Logged in.");
    }
    // StoreReports takes a list, so a single report goes in as a list of one. Its id is not set
    // here but read from the same element after the call.
    std::vector<CNewReport> reports(1);
    reports[0].accountId = accountId;
    reports[0].applicationId = applicationId;
    // The server's time, not the envelope's timestamp, which may differ from it by up to the
    // window.
    reports[0].receivedAt = Now();
    reports[0].document = envelope.data;
    reports[0].results = JudgeReport(members);
    if (!database.StoreReports(reports)) {
        return TextAnswer(500, "the report could not be stored");
    }
    return TextAnswer(200, "Thank you! Report " + std::to_string(reports[0].id) + " stored.");
}

// The path must start with kApiBasePath: the prefix is cut off by length without being compared,
// and substr throws on a shorter path. "/api/login" gives "login", and "/api/" gives the empty
// method of the clock check.
CHttpAnswer CApiService::Handle(const CHttpRequest& request) {
    std::string path = TargetPath(request.target);
    std::string query = TargetQuery(request.target);
    std::string method = path.substr(std::string(kApiBasePath).size());
    if (method.empty()) {
        CFormFields fields;
        bool isTimeCheck = request.method == "GET" && ParseForm(query, fields) &&
                           fields.count(kTimeCheckField) == 1;
        return isTimeCheck ? TimeCheck(fields[kTimeCheckField])
                           : TextAnswer(400, "expected ?timeCheck=SECONDS");
    }
    // A GET carries the envelope in the URL, the other methods in the body
    // (or, lacking one, in the URL).
    bool inUrl = request.method == "GET" || request.body.empty();
    return Call(method, inUrl ? query : request.body, request.authorization, request.clientAddress);
}
