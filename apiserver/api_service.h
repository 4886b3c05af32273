// The web API itself: the clock check, the envelope check and the methods
// "login" and "glStats". Kept apart from HTTP so that each rule reads as one
// function; Register() puts it behind cpp-httplib routes under /api/.
#pragma once

#include <cstdint>
#include <string>

#include "apiserver/api_database.h"

namespace httplib {
class Server;
}

// Base path of every route; the client appends the method name to it.
constexpr char kApiBasePath[] = "/api/";

struct CApiResponse {
    int status = 0;
    // A short text; for refusals it names the reason (never a secret), and
    // the request log repeats it.
    std::string body;
};

class CApiService {
  public:
    CApiService(CApiDatabase& database, int64_t windowSeconds, int64_t clockOffset);

    // The server's clock: the system clock plus the configured offset.
    int64_t Now() const;

    // Answers "?timeCheck=T" with the server's clock minus T.
    CApiResponse TimeCheck(const std::string& clientTime) const;

    // One API call: `form` is the form-encoded envelope (body or query),
    // `authorization` the Authorization header (may be empty).
    CApiResponse Call(const std::string& method, const std::string& form,
                      const std::string& authorization);

    void Register(httplib::Server& server);

  private:
    // Checks Basic credentials; on success `accountId` names the account.
    bool Authenticate(const std::string& authorization, int64_t& accountId);

    CApiDatabase& database;
    int64_t windowSeconds;
    int64_t clockOffset;
};
