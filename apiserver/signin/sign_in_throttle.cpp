#include "apiserver/signin/sign_in_throttle.h"

#include <algorithm>

namespace {

// Doubling stops here; 2^20 s is far above any cap.
constexpr int kMaxDoublings = 20;

}  // namespace

CSignInThrottle::Clock::duration CSignInThrottle::Wait(const CRecord& record,
                                                       std::chrono::seconds cap,
                                                       Clock::time_point now) {
    if (record.failures < kFreeFailures || now - record.lastFailure >= kForgetAfter) {
        return Clock::duration::zero();
    }
    int doublings = std::min(record.failures - kFreeFailures, kMaxDoublings);
    std::chrono::seconds delay = std::min(kFirstDelay * (int64_t{1} << doublings), cap);
    Clock::time_point free = record.lastFailure + delay;
    return free > now ? free - now : Clock::duration::zero();
}

void CSignInThrottle::Count(CTable& table, const std::string& key, Clock::time_point now) {
    if (table.size() >= kMaxKeys) {
        Forget(table, now);
    }
    CRecord& record = table[key];
    if (now - record.lastFailure >= kForgetAfter) {
        record.failures = 0;
    }
    ++record.failures;
    record.lastFailure = now;
}

void CSignInThrottle::Forget(CTable& table, Clock::time_point now) {
    for (auto it = table.begin(); it != table.end();) {
        bool waiting = Wait(it->second, kMaxAddressDelay, now) > Clock::duration::zero();
        it = waiting ? std::next(it) : table.erase(it);
    }
    // Every key still waiting: a flood of addresses or names. Starting over
    // lets a few guesses through but keeps the memory bounded.
    if (table.size() >= kMaxKeys) {
        table.clear();
    }
}

bool CSignInThrottle::Admit(const std::string& user, const std::string& address,
                            Clock::time_point now, int64_t& retryAfterSeconds) {
    std::lock_guard<std::mutex> lock(mutex);
    Clock::duration wait = Clock::duration::zero();
    auto account = accounts.find(user);
    if (account != accounts.end()) {
        wait = std::max(wait, Wait(account->second, kMaxAccountDelay, now));
    }
    auto client = addresses.find(address);
    if (client != addresses.end()) {
        wait = std::max(wait, Wait(client->second, kMaxAddressDelay, now));
    }
    if (wait > Clock::duration::zero()) {
        auto seconds = std::chrono::ceil<std::chrono::seconds>(wait);
        retryAfterSeconds = std::max<int64_t>(1, seconds.count());
        return false;
    }
    Count(accounts, user, now);
    Count(addresses, address, now);
    return true;
}

void CSignInThrottle::TakeBack(CTable& table, const std::string& key) {
    auto it = table.find(key);
    if (it != table.end() && it->second.failures > 0) {
        --it->second.failures;
    }
}

void CSignInThrottle::Touch(CTable& table, const std::string& key, Clock::time_point now) {
    auto it = table.find(key);
    if (it != table.end()) {
        it->second.lastFailure = std::max(it->second.lastFailure, now);
    }
}

void CSignInThrottle::Failed(const std::string& user, const std::string& address,
                             Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex);
    Touch(accounts, user, now);
    Touch(addresses, address, now);
}

void CSignInThrottle::Succeeded(const std::string& user, const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex);
    accounts.erase(user);
    // Only this check's own count is taken back: signing in to one's own
    // account must not clear the failures of guesses made from the address.
    TakeBack(addresses, address);
}

void CSignInThrottle::Withdraw(const std::string& user, const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex);
    TakeBack(accounts, user);
    TakeBack(addresses, address);
}
