#include "apiserver/store/stored_sign_in_places.h"

#include <chrono>
#include <ctime>

#include "apiserver/signin/keyed_pair_hash.h"

namespace {

// Wall-clock seconds: the memory spans restarts, where a steady clock
// starts over.
int64_t WallNow() {
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t RememberedFrom(int64_t now) {
    return now - std::chrono::seconds(CSignInPlaces::kRememberFor).count();
}

}  // namespace

CStoredSignInPlaces::CStoredSignInPlaces(CApiDatabase& database) : database(database) {}

bool CStoredSignInPlaces::Load() {
    return database.ReadSignInPlaceKey(key);
}

std::string CStoredSignInPlaces::Place(const std::string& account,
                                       const std::string& address) const {
    return KeyedPairHash(account, address, key);
}

bool CStoredSignInPlaces::SignedInFrom(const std::string& account, const std::string& address) {
    return database.FindSignInPlace(Place(account, address), RememberedFrom(WallNow()));
}

void CStoredSignInPlaces::Remember(const std::string& account, const std::string& address) {
    int64_t now = WallNow();
    // A place that cannot be written only costs its owner the exemption.
    database.RememberSignInPlace(Place(account, address), now, RememberedFrom(now));
}
