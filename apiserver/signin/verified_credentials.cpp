/*
 * Remembers for a limited time which user name and password pairs were verified, and for which
 * account. Remember stores the account under the pair's keyed hash and Find looks up the same
 * hash, so a wrong password simply finds no entry. The key is drawn in the constructor and the
 * entries live in memory, so a restart forgets them all.
 */
#include "apiserver/signin/verified_credentials.h"

#include <cstdlib>
#include <iostream>

#include "apiserver/signin/keyed_pair_hash.h"
#include "apiserver/signin/secure_random.h"

namespace {

constexpr size_t kProcessKeyBytes = 32;

}  // namespace

CVerifiedCredentials::CVerifiedCredentials() {
    if (!SecureRandomBytes(kProcessKeyBytes, processKey)) {
        // A guessable key would make the entries offline-guessable hashes.
        std::cerr << "gloamtest-apiserver: the random generator failed\n";
        std::abort();
    }
}

std::string CVerifiedCredentials::EntryKey(const std::string& user,
                                           const std::string& password) const {
    return KeyedPairHash(user, password, processKey);
}

bool CVerifiedCredentials::Find(const std::string& user, const std::string& password,
                                Clock::time_point now, int64_t& accountId) {
    // Hashed before the lock: processKey does not change after the constructor, so only the table
    // needs the mutex.
    std::string key = EntryKey(user, password);
    std::lock_guard<std::mutex> lock(mutex);
    auto it = entries.find(key);
    if (it == entries.end()) {
        return false;
    }
    if (now - it->second.verifiedAt >= kLifetime) {
        entries.erase(it);
        return false;
    }
    accountId = it->second.accountId;
    return true;
}

void CVerifiedCredentials::Remember(const std::string& user, const std::string& password,
                                    int64_t accountId, Clock::time_point now) {
    std::string key = EntryKey(user, password);
    std::lock_guard<std::mutex> lock(mutex);
    if (entries.size() >= kMaxEntries) {
        MakeRoom(now);
    }
    // Verifying the same pair again renews the time of its entry.
    entries[key] = CEntry{accountId, now};
}

void CVerifiedCredentials::MakeRoom(Clock::time_point now) {
    for (auto it = entries.begin(); it != entries.end();) {
        it = now - it->second.verifiedAt >= kLifetime ? entries.erase(it) : std::next(it);
    }
    // Still full of live entries: drop the oldest, which costs their owners
    // one more password hash each.
    while (entries.size() >= kMaxEntries) {
        // Each pass scans the whole table to remove one entry; Remember calls this at the limit,
        // so one removal is normally enough.
        auto oldest = entries.begin();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->second.verifiedAt < oldest->second.verifiedAt) {
                oldest = it;
            }
        }
        entries.erase(oldest);
    }
}
