// The web API itself: the clock check, the envelope check and the methods
// "login" and "glStats". Kept apart from HTTP so that each rule reads as one
// function; Handle() answers every request under kApiBasePath.
#pragma once

#include <cstdint>
#include <string>

#include "apiserver/http/http_exchange.h"
#include "apiserver/signin/password_checks.h"
#include "apiserver/store/api_database.h"

// Base path of every route; the client appends the method name to it.
constexpr char kApiBasePath[] = "/api/";

struct CApiSettings {
    int64_t windowSeconds = 300;
    int64_t clockOffset = 0;
};

// Turns a password check that did not accept into its answer (401, 429 with
// Retry-After, 503 with Retry-After).
CHttpAnswer RefusedSignIn(EPasswordCheck check, int64_t retryAfterSeconds);

class CApiService {
  public:
    CApiService(CApiDatabase& database, CPasswordChecks& passwords, const CApiSettings& settings);

    // The server's clock: the system clock plus the configured offset.
    int64_t Now() const;

    // Answers "?timeCheck=T" with the server's clock minus T.
    CHttpAnswer TimeCheck(const std::string& clientTime) const;

    // One API call: `form` is the form-encoded envelope (body or query),
    // `authorization` the Authorization header (may be empty).
    CHttpAnswer Call(const std::string& method, const std::string& form,
                     const std::string& authorization, const std::string& clientAddress);

    // Any request whose path starts with kApiBasePath.
    CHttpAnswer Handle(const CHttpRequest& request);

  private:
    // Checks Basic credentials against the accounts; on success `accountId`
    // names the account.
    EPasswordCheck SignIn(const std::string& authorization, const std::string& clientAddress,
                          int64_t& accountId, int64_t& retryAfterSeconds);

    CApiDatabase& database;
    CPasswordChecks& passwords;
    const CApiSettings settings;
};
