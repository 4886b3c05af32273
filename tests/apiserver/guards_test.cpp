// The parts that bound what sign-ins cost: the cache of verified
// credentials, the throttle of failed sign-ins and the gate in front of the
// password hash. Time is passed in, so each rule is checked at exact moments.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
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
    for (int admitted = 0; admitted < 200; ++admitted) {
        if (!throttle.Admit(user, address, now, retryAfter)) {
            return admitted;
        }
        throttle.Failed(user, address, now);
        now += gap;
    }
    return 200;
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

// Whether a check would be admitted now; one that is does not run.
bool Admitted(CSignInThrottle& throttle, const std::string& user, const std::string& address,
              Clock::time_point now, const CSignInThrottle::SignedInHere& signedInHere = nullptr) {
    int64_t retryAfter = 0;
    if (!throttle.Admit(user, address, now, retryAfter, signedInHere)) {
        return false;
    }
    throttle.Withdraw(user, address);
    return true;
}

TEST(ApiServerSignInThrottle, FreeFailuresThenDoublingWaits) {
    CSignInThrottle throttle;
    Clock::time_point now = kStart;
    int64_t retryAfter = 0;
    EXPECT_EQ(FailuresUntilRefused(throttle, "alice", "10.0.0.1", now, seconds(0), retryAfter),
              CSignInThrottle::kPairLimit.freeFailures);
    EXPECT_EQ(retryAfter, 1);
    // After each wait one more guess is admitted, and the wait doubles.
    const int64_t waits[] = {1, 2, 4, 8, 16};
    for (int64_t wait : waits) {
        EXPECT_FALSE(throttle.Admit(
            "alice", "10.0.0.1", now + seconds(wait) - std::chrono::milliseconds(500), retryAfter))
            << wait;
        // The pair's wait keeps no one else out: neither the account's
        // owner at another address nor the address's other accounts.
        EXPECT_TRUE(Admitted(throttle, "alice", "10.0.0.9", now)) << wait;
        EXPECT_TRUE(Admitted(throttle, "bob", "10.0.0.1", now)) << wait;
        now += seconds(wait);
        ASSERT_TRUE(throttle.Admit("alice", "10.0.0.1", now, retryAfter)) << wait;
        throttle.Failed("alice", "10.0.0.1", now);
    }
    EXPECT_FALSE(throttle.Admit("alice", "10.0.0.1", now, retryAfter));
    EXPECT_EQ(retryAfter, 32);
}

TEST(ApiServerSignInThrottle, EachCountHasItsOwnFreeFailuresAndCap) {
    struct Case {
        const char* why;
        // The user name and address of the i-th guess.
        std::function<std::pair<std::string, std::string>(int)> guess;
        CSignInThrottle::SLimit limit;
        // Whether an address where the account signed in before is spared.
        bool spared;
    };
    const Case cases[] = {
        {"one account from one address",
         [](int) { return std::make_pair(std::string("alice"), std::string("10.0.0.1")); },
         CSignInThrottle::kPairLimit, false},
        {"many accounts from one address",
         [](int i) { return std::make_pair("user" + std::to_string(i), std::string("10.0.0.1")); },
         CSignInThrottle::kAddressLimit, true},
        {"one account from many addresses",
         [](int i) { return std::make_pair(std::string("alice"), "10.1." + std::to_string(i)); },
         CSignInThrottle::kAccountLimit, true},
    };
    for (const Case& c : cases) {
        CSignInThrottle throttle;
        Clock::time_point now = kStart;
        int64_t retryAfter = 0;
        int i = 0;
        for (; i < 200; ++i) {
            auto [user, address] = c.guess(i);
            if (!throttle.Admit(user, address, now, retryAfter)) {
                break;
            }
            throttle.Failed(user, address, now);
        }
        EXPECT_EQ(i, c.limit.freeFailures) << c.why;
        for (; i < 240; ++i) {
            auto [user, address] = c.guess(i);
            FailAfterWaiting(throttle, user, address, now);
        }
        auto [user, address] = c.guess(i);
        EXPECT_FALSE(throttle.Admit(user, address, now, retryAfter)) << c.why;
        EXPECT_EQ(retryAfter, c.limit.maxDelay.count()) << c.why;
        int asked = 0;
        auto signedInHere = [&asked] {
            ++asked;
            return true;
        };
        EXPECT_EQ(Admitted(throttle, user, address, now, signedInHere), c.spared) << c.why;
        EXPECT_EQ(asked, c.spared ? 1 : 0) << c.why;
        // Where nothing waits, the database is not asked at all.
        asked = 0;
        EXPECT_TRUE(Admitted(throttle, "fresh", "10.9.9.9", now, signedInHere)) << c.why;
        EXPECT_EQ(asked, 0) << c.why;
    }
}

TEST(ApiServerSignInThrottle, RunningChecksCountOnlyOnceAKeyWaits) {
    CSignInThrottle throttle;
    int64_t retryAfter = 0;
    // Many players behind one address sign in at once, to one account and
    // to many: none is refused, and their successes count as nothing.
    constexpr int kCrowd = 64;
    for (int i = 0; i < kCrowd; ++i) {
        ASSERT_TRUE(throttle.Admit("shared", "10.0.0.1", kStart, retryAfter)) << i;
        ASSERT_TRUE(throttle.Admit("player" + std::to_string(i), "10.0.0.1", kStart, retryAfter))
            << i;
    }
    for (int i = 0; i < kCrowd; ++i) {
        throttle.Succeeded("shared", "10.0.0.1");
        throttle.Succeeded("player" + std::to_string(i), "10.0.0.1");
    }
    Clock::time_point now = kStart;
    EXPECT_EQ(FailuresUntilRefused(throttle, "shared", "10.0.0.1", now, seconds(0), retryAfter),
              CSignInThrottle::kPairLimit.freeFailures);
    // Once the pair waits, the end of the wait lets one guess through, not
    // all those sent in parallel.
    now += seconds(retryAfter);
    ASSERT_TRUE(throttle.Admit("shared", "10.0.0.1", now, retryAfter));
    EXPECT_FALSE(throttle.Admit("shared", "10.0.0.1", now, retryAfter));
    EXPECT_GE(retryAfter, 1);
    throttle.Failed("shared", "10.0.0.1", now);
    EXPECT_FALSE(throttle.Admit("shared", "10.0.0.1", now + seconds(1), retryAfter));
    EXPECT_EQ(retryAfter, 1) << "the wait doubled to 2 s";
}

TEST(ApiServerSignInThrottle, SuccessAndForgettingEndTheWait) {
    CSignInThrottle throttle;
    Clock::time_point now = kStart;
    int64_t retryAfter = 0;
    auto here = [] { return true; };
    // The owner mistypes until the pair waits, then gets it right: his
    // pair starts over.
    EXPECT_EQ(FailuresUntilRefused(throttle, "alice", "10.0.0.1", now, seconds(0), retryAfter),
              CSignInThrottle::kPairLimit.freeFailures);
    now += seconds(retryAfter);
    ASSERT_TRUE(throttle.Admit("alice", "10.0.0.1", now, retryAfter));
    throttle.Succeeded("alice", "10.0.0.1");
    EXPECT_EQ(FailuresUntilRefused(throttle, "alice", "10.0.0.1", now, seconds(0), retryAfter),
              CSignInThrottle::kPairLimit.freeFailures);
    // Guessers spread over many addresses slow the account down; its owner
    // signs in where he did before, which does not set them free.
    for (int i = 0; i < CSignInThrottle::kAccountLimit.freeFailures; ++i) {
        FailAfterWaiting(throttle, "bob", "10.1." + std::to_string(i), now);
    }
    ASSERT_TRUE(throttle.Admit("bob", "10.0.0.2", now, retryAfter, here));
    throttle.Succeeded("bob", "10.0.0.2");
    EXPECT_FALSE(Admitted(throttle, "bob", "10.0.0.3", now)) << "the account still waits";
    // Long after the last failure, everything is forgotten.
    now += CSignInThrottle::kForgetAfter;
    EXPECT_TRUE(Admitted(throttle, "bob", "10.0.0.3", now));
    EXPECT_EQ(FailuresUntilRefused(throttle, "alice", "10.0.0.1", now, seconds(0), retryAfter),
              CSignInThrottle::kPairLimit.freeFailures);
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
