// The web API itself: the clock check, the envelope check and the methods
// "login" and "glStats". Kept apart from HTTP so that each rule reads as one
// function; Handle() answers every request under kApiBasePath.
#pragma once

#include <cstdint>
#include <string>

#include "apiserver/api_database.h"
#include "apiserver/hash_gate.h"
#include "apiserver/http_exchange.h"
#include "apiserver/sign_in_throttle.h"
#include "apiserver/verified_credentials.h"

// Base path of every route; the client appends the method name to it.
constexpr char kApiBasePath[] = "/api/";

struct CApiSettings {
    int64_t windowSeconds = 300;
    int64_t clockOffset = 0;
    // Password hashes that may run at once, and callers that may wait for
    // one; further sign-ins are answered 503.
    int hashesAtOnce = 2;
    int hashesWaiting = 8;
};

class CApiService {
  public:
    CApiService(CApiDatabase& database, const CApiSettings& settings);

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
    enum class ESignIn { kAccepted, kRefused, kThrottled, kBusy };
    // Checks Basic credentials, hashing the password only when they were not
    // verified recently; on success `accountId` names the account.
    ESignIn SignIn(const std::string& authorization, const std::string& clientAddress,
                   int64_t& accountId, int64_t& retryAfterSeconds);

    CApiDatabase& database;
    const CApiSettings settings;
    CVerifiedCredentials verified;
    CSignInThrottle throttle;
    CHashGate hashGate;
};
