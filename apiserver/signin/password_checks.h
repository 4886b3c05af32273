// Password checks that stay cheap under load: credentials verified in the
// last minutes are accepted from a keyed cache without a hash; failed
// checks are throttled per user name and client address (sparing the
// addresses where the account signed in before); and the hashes themselves
// pass a gate of one turn per core with a bounded queue.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "apiserver/signin/hash_gate.h"
#include "apiserver/signin/password_hash.h"
#include "apiserver/signin/sign_in_places.h"
#include "apiserver/signin/sign_in_throttle.h"
#include "apiserver/signin/verified_credentials.h"

enum class EPasswordCheck {
    kAccepted,
    kRefused,    // wrong user name or password
    kThrottled,  // too many failures: retry after the given time
    kBusy,       // every hash turn and queue place taken: retry after the given time
};

// Finds the stored hash for a user name; false when there is no such user.
using PasswordLookup =
    std::function<bool(const std::string& user, int64_t& accountId, CPasswordHash& stored)>;

class CPasswordChecks {
  public:
    // `unknownUserIterations`: the rounds spent on a user name that has no
    // account, which should match the accounts' own, so that the answer's
    // timing does not tell whether the name exists. `places` remembers
    // where each account signed in.
    CPasswordChecks(int hashesAtOnce, int hashesWaiting, int unknownUserIterations,
                    CSignInPlaces& places);

    // Checks `password` for `user` within `realm` (the players' accounts or
    // the studio page: the same name in two realms is two keys).
    EPasswordCheck Check(const std::string& realm, const std::string& user,
                         const std::string& password, const std::string& clientAddress,
                         const PasswordLookup& lookup, int64_t& accountId,
                         int64_t& retryAfterSeconds);

  private:
    CVerifiedCredentials verified;
    CSignInThrottle throttle;
    CHashGate hashGate;
    CSignInPlaces& places;
    const int unknownUserIterations;
};
