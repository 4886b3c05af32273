// Credentials that passed the password check recently, so that the calls
// after a sign-in cost no password hash. Entries are keyed by an HMAC of the
// user name and password under a random key drawn when the process starts:
// neither the password nor a plain (offline-guessable) hash of it is kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class CVerifiedCredentials {
  public:
    using Clock = std::chrono::steady_clock;

    // How long a verified password is trusted without hashing it again.
    static constexpr std::chrono::seconds kLifetime{600};
    // Past this many entries the expired ones are dropped, then the oldest.
    static constexpr size_t kMaxEntries = 100000;

    CVerifiedCredentials();

    // True, with the account, when these credentials were verified less than
    // kLifetime before `now`.
    bool Find(const std::string& user, const std::string& password, Clock::time_point now,
              int64_t& accountId);
    void Remember(const std::string& user, const std::string& password, int64_t accountId,
                  Clock::time_point now);

  private:
    struct CEntry {
        int64_t accountId;
        Clock::time_point verifiedAt;
    };
    std::string EntryKey(const std::string& user, const std::string& password) const;
    void MakeRoom(Clock::time_point now);

    std::string processKey;
    std::mutex mutex;
    std::unordered_map<std::string, CEntry> entries;
};
