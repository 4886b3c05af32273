// Slows down password guessing without keeping out those who know their
// password. Failed sign-ins are counted under three keys: the pair of user
// name and client address, the address, and the user name. Past a key's free
// failures it must wait, twice as long after every further failure, up to
// the key's cap, and while it waits only one check at a time runs for it.
//
// The pair stops a guesser at one account from one address; the address
// stops one address guessing at many accounts. Neither touches the owner at
// another address. The user name's own count frees many more failures, to
// slow guessers spread over many addresses, and never applies to an address
// where the account signed in before (nor does the address's count, so that
// the regulars behind a shared address are not kept out by another's
// guesses there).
//
// Checks that are still running count as nothing, and a right password
// never counts as a failure: any number of players behind one address who
// sign in correctly are all admitted (the hash gate bounds how many hash at
// once). A key is forgotten a while after its last failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

class CSignInThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    struct SLimit {
        int freeFailures;
        std::chrono::seconds maxDelay;
    };
    static constexpr SLimit kPairLimit{5, std::chrono::seconds(300)};
    static constexpr SLimit kAddressLimit{20, std::chrono::seconds(300)};
    static constexpr SLimit kAccountLimit{100, std::chrono::seconds(30)};
    static constexpr std::chrono::seconds kFirstDelay{1};
    static constexpr std::chrono::seconds kForgetAfter{900};
    // Past this many keys of one kind, those that are free again are dropped.
    static constexpr size_t kMaxKeys = 100000;

    // Says whether `user` signed in from `address` before; asked only when
    // the address's or the user name's count would make the check wait,
    // under the throttle's lock.
    using SignedInHere = std::function<bool()>;

    // Admits one password check for `user` from `address`. False, with the
    // whole seconds to wait, when a key must wait. Every admitted check ends
    // in exactly one of Succeeded, Failed or Withdraw.
    bool Admit(const std::string& user, const std::string& address, Clock::time_point now,
               int64_t& retryAfterSeconds, const SignedInHere& signedInHere = nullptr);
    // The check found the right password: the pair starts over. The other
    // keys keep their failures, which the owner did not make.
    void Succeeded(const std::string& user, const std::string& address);
    // The check found a wrong password: it counts under every key, and the
    // waits run from `now`, the end of that check.
    void Failed(const std::string& user, const std::string& address, Clock::time_point now);
    // The check did not run: nothing counts.
    void Withdraw(const std::string& user, const std::string& address);

  private:
    struct CRecord {
        int failures = 0;
        int running = 0;
        Clock::time_point lastFailure;
    };
    using CTable = std::unordered_map<std::string, CRecord>;
    enum class EEnd { kSucceeded, kFailed, kWithdrawn };

    static Clock::duration Wait(const CTable& table, const std::string& key, const SLimit& limit,
                                Clock::time_point now);
    static void Start(CTable& table, const std::string& key, const SLimit& limit,
                      Clock::time_point now);
    static void End(CTable& table, const std::string& key, EEnd end, Clock::time_point now);
    static void Forget(CTable& table, const SLimit& limit, Clock::time_point now);
    void EndAll(const std::string& user, const std::string& address, EEnd end,
                Clock::time_point now);

    std::mutex mutex;
    CTable pairs;
    CTable addresses;
    CTable accounts;
};
