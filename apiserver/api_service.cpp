#include "apiserver/api_service.h"

#include <httplib.h>

#include <ctime>
#include <map>

#include "apiserver/basic_auth.h"
#include "apiserver/envelope.h"

namespace {

const char kTextType[] = "text/plain";

CApiResponse Answer(int status, const std::string& body) {
    CApiResponse response;
    response.status = status;
    response.body = body;
    return response;
}

const char* RefusalReason(EEnvelopeCheck check) {
    switch (check) {
        case EEnvelopeCheck::kBadTimestamp:
            return "timestamp is not a number";
        case EEnvelopeCheck::kStaleTimestamp:
            return "timestamp outside the allowed window";
        case EEnvelopeCheck::kBadSignature:
        default:
            return "request refused";
    }
}

std::string QueryOf(const std::string& target) {
    size_t mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

}  // namespace

CApiService::CApiService(CApiDatabase& database, int64_t windowSeconds, int64_t clockOffset)
    : database(database), windowSeconds(windowSeconds), clockOffset(clockOffset) {}

int64_t CApiService::Now() const {
    return static_cast<int64_t>(std::time(nullptr)) + clockOffset;
}

CApiResponse CApiService::TimeCheck(const std::string& clientTime) const {
    int64_t client = 0;
    if (!ParseTimestamp(clientTime, client)) {
        return Answer(400, "timeCheck needs whole seconds");
    }
    return Answer(200, std::to_string(Now() - client));
}

bool CApiService::Authenticate(const std::string& authorization, int64_t& accountId) {
    std::string user;
    std::string password;
    if (!ParseBasicAuthorization(authorization, user, password)) {
        return false;
    }
    CPasswordHash stored;
    if (!database.FindAccount(user, accountId, stored)) {
        SpendVerificationTime(password);
        return false;
    }
    return VerifyPassword(password, stored);
}

CApiResponse CApiService::Call(const std::string& method, const std::string& form,
                               const std::string& authorization) {
    std::map<std::string, std::string> fields;
    CEnvelope envelope;
    if (!ParseForm(form, fields)) {
        return Answer(401, "malformed request");
    }
    if (!ExtractEnvelope(fields, envelope)) {
        return Answer(401, "missing key, data, timestamp or hash");
    }
    int64_t applicationId = 0;
    std::string secret;
    if (!database.FindApplication(envelope.key, applicationId, secret)) {
        return Answer(401, "request refused");
    }
    EEnvelopeCheck check = CheckEnvelope(method, envelope, secret, Now(), windowSeconds);
    if (check != EEnvelopeCheck::kAccepted) {
        return Answer(401, RefusalReason(check));
    }
    if (method != "login" && method != "glStats") {
        return Answer(404, "unknown method");
    }
    int64_t accountId = 0;
    if (!Authenticate(authorization, accountId)) {
        return Answer(401, "wrong user name or password");
    }
    if (method == "login") {
        return Answer(200, "Logged in.");
    }
    int64_t reportId = 0;
    if (!database.StoreReport(accountId, applicationId, Now(), envelope.data, reportId)) {
        return Answer(500, "the report could not be stored");
    }
    return Answer(200, "Thank you! Report " + std::to_string(reportId) + " stored.");
}

void CApiService::Register(httplib::Server& server) {
    auto answerWithBody = [this](const httplib::Request& req, const std::string& body,
                                 httplib::Response& res) {
        std::string method = req.matches[1];
        std::string query = QueryOf(req.target);
        CApiResponse answer;
        if (method.empty()) {
            std::map<std::string, std::string> fields;
            bool isTimeCheck =
                req.method == "GET" && ParseForm(query, fields) && fields.count("timeCheck") == 1;
            answer = isTimeCheck ? TimeCheck(fields["timeCheck"])
                                 : Answer(400, "expected ?timeCheck=SECONDS");
        } else {
            // A GET carries the envelope in the URL, every other method in
            // its body (or, lacking one, in the URL).
            bool inUrl = req.method == "GET" || body.empty();
            answer = Call(method, inUrl ? query : body, req.get_header_value("Authorization"));
        }
        res.status = answer.status;
        res.set_content(answer.body, kTextType);
    };
    auto handler = [answerWithBody](const httplib::Request& req, httplib::Response& res) {
        answerWithBody(req, req.body, res);
    };
    // cpp-httplib refuses form-encoded bodies above 8 KiB (a constant of the
    // compiled library) before any route runs, and a report of a driver with
    // a few hundred extensions is larger. Reading the body ourselves leaves
    // only the server's own payload limit.
    auto bodyHandler = [answerWithBody](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& reader) {
        if (req.is_multipart_form_data()) {
            res.status = 400;
            res.set_content("multipart bodies are not accepted", kTextType);
            return;
        }
        std::string body;
        bool complete = reader([&body](const char* data, size_t length) {
            body.append(data, length);
            return true;
        });
        if (!complete) {
            // The library has set 413 for a body above the payload limit.
            if (res.status < 400) {
                res.status = 400;
            }
            return;
        }
        answerWithBody(req, body, res);
    };
    const std::string pattern = std::string(kApiBasePath) + "([A-Za-z0-9_]*)";
    server.Get(pattern, handler);
    server.Post(pattern, bodyHandler);
    server.Put(pattern, bodyHandler);
    server.Patch(pattern, bodyHandler);
    // A DELETE without a body skips the body handler.
    server.Delete(pattern, bodyHandler);
    server.Delete(pattern, handler);
}
