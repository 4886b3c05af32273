// The parts that bound what sign-ins cost: the cache of verified
// credentials, the throttle of failed sign-ins and the gate in front of the
// password hash. Time is passed in, so each rule is checked at exact moments.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "apiserver/signin/hash_gate.h"
#include "apiserver/signin/sign_in_throttle.h"
#include "apiserver/signin/verified_credentials.h"

#include "tests/support/slow_build.h"

namespace {

using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

const Clock::time_point kStart = Clock::time_point() + std::chrono::hours(1000);
// Bounds the wait for threads to queue at a gate; it only stops a hang.
constexpr int kWaitersMs = 30000;

TEST(ApiServerVerifiedCredentials, RemembersTheExactPairForItsLifetime) {
    CVerifiedCredentials cache;
    cache.Remember("alice", "pass:word", 7, kStart);
    struct Case {
        const char* why;
        const char* user;
        const char* password;
        Clock::time_point at;
        bool found;
    };
    const Case cases[] = {
        {"same pair", "alice", "pass:word", kStart, true},
        {"just before expiry", "alice", "pass:word", kStart + seconds(599), true},
        {"other password", "alice", "pass:word2", kStart, false},
        {"empty password", "alice", "", kStart, false},
        {"other user", "bob", "pass:word", kStart, false},
        {"colon moved into the user name", "alice:pass", "word", kStart, false},
        {"expired", "alice", "pass:word", kStart + CVerifiedCredentials::kLifetime, false},
    };
    for (const Case& c : cases) {
        int64_t account = 0;
        EXPECT_EQ(cache.Find(c.user, c.password, c.at, account), c.found) << c.why;
        if (c.found) {
            EXPECT_EQ(account, 7) << c.why;
        }
    }
    // The expired entry is gone, and remembering again starts a new lifetime.
    cache.Remember("alice", "pass:word", 7, kStart + seconds(700));
    int64_t account = 0;
    EXPECT_TRUE(cache.Find("alice", "pass:word", kStart + seconds(1000), account));
}

TEST(ApiServerVerifiedCredentials, TwoProcessesKeyTheirEntriesDifferently) {
    // Each cache draws its own key: what one process keeps says nothing
    // about another's, and nothing is shared between instances.
    CVerifiedCredentials first;
    CVerifiedCredentials second;
    first.Remember("alice", "secret", 1, kStart);
    int64_t account = 0;
    EXPECT_TRUE(first.Find("alice", "secret", kStart, account));
    EXPECT_FALSE(second.Find("alice", "secret", kStart, account));
}

// Admits failed checks one after the other, each ending `gap` after the
// previous one; returns how many were admitted before the first refusal.
int FailuresUntilRefused(CSignInThrottle& throttle, const std::string& user,
                         const std::string& address, Clock::time_point& now, seconds gap,
                         int64_t& retryAfter) {
    for (int admitted = 0; admitted < 100; ++admitted) {
        if (!throttle.Admit(user, address, now, retryAfter)) {
            return admitted;
        }
        throttle.Failed(user, address, now);
        now += gap;
    }
    return 100;
}

// One failed check of `user` from `address`, after waiting out any wait.
void FailAfterWaiting(CSignInThrottle& throttle, const std::string& user,
                      const std::string& address, Clock::time_point& now) {
    int64_t retryAfter = 0;
    if (!throttle.Admit(user, address, now, retryAfter)) {
        now += seconds(retryAfter);
        ASSERT_TRUE(throttle.Admit(user, address, now, retryAfter));
    }
    throttle.Failed(user, address, now);
}

TEST(ApiServerSignInThrottle, FreeFailuresThenDoublingWaits) {
    CSignInThrottle throttle;
    Clock::time_point now = kStart;
    int64_t retryAfter = 0;
    EXPECT_EQ(FailuresUntilRefused(throttle, "alice", "10.0.0.1", now, seconds(0), retryAfter),
              CSignInThrottle::kFreeFailures);
    EXPECT_EQ(retryAfter, 1);
    // After each wait one more guess is admitted, and the wait doubles.
    const int64_t waits[] = {1, 2, 4, 8, 16};
    for (int64_t wait : waits) {
        EXPECT_FALSE(throttle.Admit(
            "alice", "10.0.0.9", now + seconds(wait) - std::chrono::milliseconds(500), retryAfter))
            << wait;
        now += seconds(wait);
        ASSERT_TRUE(throttle.Admit("alice", "10.0.0.1", now, retryAfter)) << wait;
        throttle.Failed("alice", "10.0.0.1", now);
    }
    EXPECT_FALSE(throttle.Admit("alice", "10.0.0.1", now, retryAfter));
    EXPECT_EQ(retryAfter, 32);
}

TEST(ApiServerSignInThrottle, AccountWaitsAreCappedAddressWaitsLonger) {
    CSignInThrottle throttle;
    Clock::time_point now = kStart;
    int64_t retryAfter = 0;
    // Many guesses at one account from many addresses: the account's wait
    // never passes its cap, so its owner is never kept out for long.
    for (int i = 0; i < 40; ++i) {
        std::string address = "10.1.0." + std::to_string(i);
        if (!throttle.Admit("alice", address, now, retryAfter)) {
            EXPECT_LE(retryAfter, CSignInThrottle::kMaxAccountDelay.count());
        }
        FailAfterWaiting(throttle, "alice", address, now);
    }
    EXPECT_FALSE(throttle.Admit("alice", "10.1.1.1", now, retryAfter));
    EXPECT_EQ(retryAfter, CSignInThrottle::kMaxAccountDelay.count());
    // Many names from one address: that address waits longer than any account.
    for (int i = 0; i < 40; ++i) {
        FailAfterWaiting(throttle, "user" + std::to_string(i), "10.2.0.1", now);
    }
    EXPECT_FALSE(throttle.Admit("fresh", "10.2.0.1", now, retryAfter));
    EXPECT_EQ(retryAfter, CSignInThrottle::kMaxAddressDelay.count());
    // Another address may still try another account.
    EXPECT_TRUE(throttle.Admit("fresh", "10.3.0.1", now, retryAfter));
}

TEST(ApiServerSignInThrottle, ParallelGuessesAreCountedBeforeTheyEnd) {
    CSignInThrottle throttle;
    int64_t retryAfter = 0;
    int admitted = 0;
    // None of these has ended yet, yet only the free ones get through.
    for (int i = 0; i < 20; ++i) {
        admitted += throttle.Admit("alice", "10.0.0.1", kStart, retryAfter) ? 1 : 0;
    }
    EXPECT_EQ(admitted, CSignInThrottle::kFreeFailures);
}

TEST(ApiServerSignInThrottle, SuccessAndForgettingEndTheWait) {
    CSignInThrottle throttle;
    Clock::time_point now = kStart;
    int64_t retryAfter = 0;
    // One address guesses at many names, and other addresses at alice.
    for (int i = 0; i < 10; ++i) {
        FailAfterWaiting(throttle, "name" + std::to_string(i), "10.0.0.1", now);
    }
    EXPECT_EQ(FailuresUntilRefused(throttle, "alice", "10.0.1.1", now, seconds(0), retryAfter),
              CSignInThrottle::kFreeFailures);
    // The owner signs in from elsewhere (after the short account wait): the
    // account starts over, the guessing address does not.
    now += seconds(retryAfter);
    ASSERT_TRUE(throttle.Admit("alice", "10.0.0.2", now, retryAfter));
    throttle.Succeeded("alice", "10.0.0.2");
    EXPECT_TRUE(throttle.Admit("alice", "10.0.0.3", now, retryAfter));
    throttle.Withdraw("alice", "10.0.0.3");
    EXPECT_FALSE(throttle.Admit("bob", "10.0.0.1", now, retryAfter))
        << "the address that guessed still waits";
    // Long after the last failure, everything is forgotten.
    now += CSignInThrottle::kForgetAfter;
    EXPECT_EQ(FailuresUntilRefused(throttle, "alice", "10.0.0.1", now, seconds(0), retryAfter),
              CSignInThrottle::kFreeFailures);
}

TEST(ApiServerHashGate, RunsAtMostNAndTurnsAwayPastTheQueue) {
    constexpr int kRunning = 2;
    constexpr int kWaiting = 3;
    CHashGate gate(kRunning, kWaiting);
    ASSERT_TRUE(gate.Enter());
    ASSERT_TRUE(gate.Enter());
    // Three callers wait for a turn; then a fourth is turned away at once.
    std::atomic<int> entered{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiting; ++i) {
        waiters.emplace_back([&] {
            CHashTurn turn(gate);
            if (turn.Entered()) {
                ++entered;
            }
        });
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(ScaledMs(kWaitersMs));
    while (gate.Waiting() < kWaiting && Clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(gate.Waiting(), kWaiting);
    {
        CHashTurn extra(gate);
        EXPECT_FALSE(extra.Entered());
    }
    // A refused turn took nothing: the waiters still get theirs.
    EXPECT_EQ(entered.load(), 0) << "no turn was free";
    gate.Leave();
    gate.Leave();
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(entered.load(), kWaiting);
    CHashTurn after(gate);
    EXPECT_TRUE(after.Entered());
}

}  // namespace
