/*
 * Keeps three tables of failure and running counts and turns them into waiting times. Admit asks
 * Wait about each key and, when none must wait, Start marks a running check in all three;
 * Succeeded, Failed and Withdraw go through EndAll, which takes the marks back and counts a
 * failure if there was one. One mutex covers the tables, and the static helpers expect it to be
 * held. The user and address given at the end must be those given to Admit, or the running marks
 * stay.
 */
#include "apiserver/signin/sign_in_throttle.h"

#include <algorithm>

namespace {

// Doubling stops here; 2^20 s is far above any cap.
constexpr int kMaxDoublings = 20;

// The length prefix keeps ("a1", ".2.3.4") and ("a", "1.2.3.4") apart.
std::string PairKey(const std::string& user, const std::string& address) {
    return std::to_string(user.size()) + ":" + user + address;
}

}  // namespace

CSignInThrottle::Clock::duration CSignInThrottle::Wait(const CTable& table, const std::string& key,
                                                       const SLimit& limit, Clock::time_point now) {
    auto it = table.find(key);
    if (it == table.end()) {
        return Clock::duration::zero();
    }
    const CRecord& record = it->second;
    if (record.failures < limit.freeFailures || now - record.lastFailure >= kForgetAfter) {
        return Clock::duration::zero();
    }
    // With the pair limit the 5th failure waits 1 s, the 6th 2 s and the 13th 256 s; the 14th
    // would give 512 s and is cut to 300 s.
    int doublings = std::min(record.failures - limit.freeFailures, kMaxDoublings);
    std::chrono::seconds delay = std::min(kFirstDelay * (int64_t{1} << doublings), limit.maxDelay);
    Clock::time_point free = record.lastFailure + delay;
    Clock::duration wait = free > now ? free - now : Clock::duration::zero();
    // A key that must wait has one check at a time: parallel guesses would
    // otherwise all pass the moment its wait ends.
    if (record.running > 0) {
        wait = std::max<Clock::duration>(wait, kFirstDelay);
    }
    return wait;
}

void CSignInThrottle::Forget(CTable& table, const SLimit& limit, Clock::time_point now) {
    for (auto it = table.begin(); it != table.end();) {
        // A key below its free failures has no wait, so its few failures are dropped too.
        bool keep =
            it->second.running > 0 || Wait(table, it->first, limit, now) > Clock::duration::zero();
        it = keep ? std::next(it) : table.erase(it);
    }
    // Every key still waiting: a flood of addresses or names. Starting over
    // lets a few guesses through but keeps the memory bounded.
    if (table.size() >= kMaxKeys) {
        for (auto it = table.begin(); it != table.end();) {
            it = it->second.running > 0 ? std::next(it) : table.erase(it);
        }
    }
}

void CSignInThrottle::Start(CTable& table, const std::string& key, const SLimit& limit,
                            Clock::time_point now) {
    if (table.size() >= kMaxKeys) {
        Forget(table, limit, now);
    }
    // A missing record is made here with zero counts.
    ++table[key].running;
}

void CSignInThrottle::End(CTable& table, const std::string& key, EEnd end, Clock::time_point now) {
    auto it = table.find(key);
    if (it == table.end()) {
        return;  // dropped by Forget meanwhile
    }
    CRecord& record = it->second;
    record.running = std::max(0, record.running - 1);
    if (end == EEnd::kFailed) {
        // An old streak ends before this failure is counted, so the count starts again at 1.
        if (now - record.lastFailure >= kForgetAfter) {
            record.failures = 0;
        }
        ++record.failures;
        // Checks may end out of order; the later time stands.
        record.lastFailure = std::max(record.lastFailure, now);
    } else if (end == EEnd::kSucceeded) {
        record.failures = 0;
    }
    if (record.failures == 0 && record.running == 0) {
        table.erase(it);
    }
}

bool CSignInThrottle::Admit(const std::string& user, const std::string& address,
                            Clock::time_point now, int64_t& retryAfterSeconds,
                            const SignedInHere& signedInHere) {
    const std::string pair = PairKey(user, address);
    std::lock_guard<std::mutex> lock(mutex);
    Clock::duration wait = Wait(pairs, pair, kPairLimit, now);
    Clock::duration wide = std::max(Wait(addresses, address, kAddressLimit, now),
                                    Wait(accounts, user, kAccountLimit, now));
    // The places are asked only if the answer can matter: with a pair wait of 4 s and an address
    // wait of 8 s, a known address waits 4 s. The callback must not call the throttle, whose mutex
    // is held.
    if (wide > wait && signedInHere && signedInHere()) {
        wide = Clock::duration::zero();
    }
    wait = std::max(wait, wide);
    if (wait > Clock::duration::zero()) {
        auto seconds = std::chrono::ceil<std::chrono::seconds>(wait);
        retryAfterSeconds = std::max<int64_t>(1, seconds.count());
        return false;
    }
    // Nothing is marked before all three keys are free, so a refused call leaves no running count
    // behind.
    Start(pairs, pair, kPairLimit, now);
    Start(addresses, address, kAddressLimit, now);
    Start(accounts, user, kAccountLimit, now);
    return true;
}

void CSignInThrottle::EndAll(const std::string& user, const std::string& address, EEnd end,
                             Clock::time_point now) {
    // A success clears only the pair: the address's and the account's other
    // failures were someone else's.
    EEnd wideEnd = end == EEnd::kSucceeded ? EEnd::kWithdrawn : end;
    std::lock_guard<std::mutex> lock(mutex);
    End(pairs, PairKey(user, address), end, now);
    End(addresses, address, wideEnd, now);
    End(accounts, user, wideEnd, now);
}

void CSignInThrottle::Succeeded(const std::string& user, const std::string& address) {
    // End reads the time only for a failure, so an empty one will do.
    EndAll(user, address, EEnd::kSucceeded, Clock::time_point());
}

void CSignInThrottle::Failed(const std::string& user, const std::string& address,
                             Clock::time_point now) {
    EndAll(user, address, EEnd::kFailed, now);
}

void CSignInThrottle::Withdraw(const std::string& user, const std::string& address) {
    EndAll(user, address, EEnd::kWithdrawn, Clock::time_point());
}
