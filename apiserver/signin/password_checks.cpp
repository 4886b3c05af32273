#include "apiserver/signin/password_checks.h"

namespace {

// How long a client should wait when every hash turn is taken.
constexpr int64_t kBusyRetryAfterSeconds = 2;

}  // namespace

CPasswordChecks::CPasswordChecks(int hashesAtOnce, int hashesWaiting, int unknownUserIterations,
                                 CSignInPlaces& places)
    : hashGate(hashesAtOnce, hashesWaiting),
      places(places),
      unknownUserIterations(unknownUserIterations) {}

EPasswordCheck CPasswordChecks::Check(const std::string& realm, const std::string& user,
                                      const std::string& password, const std::string& clientAddress,
                                      const PasswordLookup& lookup, int64_t& accountId,
                                      int64_t& retryAfterSeconds) {
    // A NUL cannot occur in a realm name, so no user name reaches into
    // another realm.
    const std::string key = realm + std::string(1, '\0') + user;
    auto now = CVerifiedCredentials::Clock::now();
    if (verified.Find(key, password, now, accountId)) {
        return EPasswordCheck::kAccepted;
    }
    auto signedInHere = [this, &key, &clientAddress] {
        return places.SignedInFrom(key, clientAddress);
    };
    if (!throttle.Admit(key, clientAddress, now, retryAfterSeconds, signedInHere)) {
        return EPasswordCheck::kThrottled;
    }
    CHashTurn turn(hashGate);
    if (!turn.Entered()) {
        // Not the client's failure: take back the counts Admit made.
        throttle.Withdraw(key, clientAddress);
        retryAfterSeconds = kBusyRetryAfterSeconds;
        return EPasswordCheck::kBusy;
    }
    CPasswordHash stored;
    bool right = false;
    if (lookup(user, accountId, stored)) {
        right = VerifyPassword(password, stored);
    } else {
        SpendVerificationTime(password, unknownUserIterations);
    }
    if (!right) {
        throttle.Failed(key, clientAddress, CSignInThrottle::Clock::now());
        return EPasswordCheck::kRefused;
    }
    throttle.Succeeded(key, clientAddress);
    places.Remember(key, clientAddress);
    verified.Remember(key, password, accountId, CVerifiedCredentials::Clock::now());
    return EPasswordCheck::kAccepted;
}
