// Slows down password guessing. Failed sign-ins are counted per user name
// and per client address; past a few free failures each key must wait,
// twice as long after every further failure, up to a cap. The account's cap
// is short, so a guesser cannot lock the real user out for long; the
// address's is long. A key is forgotten a while after its last failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class CSignInThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kFreeFailures = 5;
    static constexpr std::chrono::seconds kFirstDelay{1};
    static constexpr std::chrono::seconds kMaxAccountDelay{30};
    static constexpr std::chrono::seconds kMaxAddressDelay{300};
    static constexpr std::chrono::seconds kForgetAfter{900};
    // Past this many keys of one kind, those that are free again are dropped.
    static constexpr size_t kMaxKeys = 100000;

    // Admits one password check for `user` from `address`, counting it as a
    // failure until Succeeded() says otherwise, so that parallel guesses are
    // counted too. False, with the whole seconds to wait, when either key
    // must wait.
    bool Admit(const std::string& user, const std::string& address, Clock::time_point now,
               int64_t& retryAfterSeconds);
    // The check admitted for these keys found the right password: the
    // account's failures are cleared, the address's count of this check
    // taken back.
    void Succeeded(const std::string& user, const std::string& address);

    // The check admitted for these keys found a wrong password: the waits
    // run from `now`, the end of that check.
    void Failed(const std::string& user, const std::string& address, Clock::time_point now);
    // The check admitted for these keys did not run: both counts are taken
    // back.
    void Withdraw(const std::string& user, const std::string& address);

  private:
    struct CRecord {
        int failures = 0;
        Clock::time_point lastFailure;
    };
    using CTable = std::unordered_map<std::string, CRecord>;

    static Clock::duration Wait(const CRecord& record, std::chrono::seconds cap,
                                Clock::time_point now);
    static void Count(CTable& table, const std::string& key, Clock::time_point now);
    static void Forget(CTable& table, Clock::time_point now);
    static void TakeBack(CTable& table, const std::string& key);
    static void Touch(CTable& table, const std::string& key, Clock::time_point now);

    std::mutex mutex;
    CTable accounts;
    CTable addresses;
};
