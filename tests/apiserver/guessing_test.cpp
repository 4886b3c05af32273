// The real server against password guessers and crowds on loopback, each
// client at an address of its own in 127.0.0.0/8: guessers elsewhere never
// keep the owner out, many players behind one address who know their
// passwords are never refused, and the addresses where an account signed in
// are remembered across restarts without naming the account or the address.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/apiserver/server_fixture.h"
#include "tests/support/slow_build.h"

namespace {

using Clock = std::chrono::steady_clock;

// The throttle's free failures as the README states them.
constexpr int kPairFreeFailures = 5;
constexpr int kAddressFreeFailures = 20;
constexpr int kAccountFreeFailures = 100;
constexpr int kMaxRetryAfter = 300;
// Only bounds a hang: the guessers are throttled within seconds.
constexpr int kGuessersThrottledWithinMs = ScaledMs(60000);

const char kHome[] = "127.0.0.1";

// The i-th address of a group of the test's own: 127.GROUP.x.y.
std::string Address(int group, int i) {
    return "127." + std::to_string(group) + "." + std::to_string(i / 250) + "." +
           std::to_string(i % 250 + 1);
}

int RetryAfter(const CRawResponse& answer) {
    return std::atoi(HeaderValue(answer, "Retry-After").c_str());
}

// Every value of the query's first column, read straight from the file.
std::vector<std::string> ReadColumn(const std::string& path, const char* sql) {
    std::vector<std::string> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, ScaledMs(5000));
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const void* data = sqlite3_column_blob(stmt, 0);
                values.emplace_back(data ? static_cast<const char*>(data) : "",
                                    sqlite3_column_bytes(stmt, 0));
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return values;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

const char kPlacesQuery[] = "SELECT place FROM sign_in_places ORDER BY place";

class ApiServerGuessing : public ApiServerFixture {
  protected:
    CRawResponse Login(const std::string& user, const std::string& password,
                       const std::string& address) const {
        return RawExchange(server.Port(),
                           RawRequest("POST", "/api/login", Signed("login", "{}").Form(),
                                      BasicAuth(user, password)),
                           address);
    }

    // Wrong passwords for the test account, each from a new address of
    // `group`, until the account is slowed down for at least `seconds`;
    // returns how many were checked (401) before the first 429.
    int SlowDownAccount(int group, int seconds) const {
        int checked = 0;
        bool slowed = false;
        for (int i = 0; i < kAccountFreeFailures + 40; ++i) {
            CRawResponse answer =
                Login(server.User(), "spread " + std::to_string(i), Address(group, i));
            if (answer.status == 401) {
                checked += slowed ? 0 : 1;
                continue;
            }
            EXPECT_EQ(answer.status, 429) << answer.body;
            slowed = true;
            if (RetryAfter(answer) >= seconds) {
                return checked;
            }
        }
        ADD_FAILURE() << "the account was never slowed down for " << seconds << " s";
        return checked;
    }
};

TEST_F(ApiServerGuessing, TheOwnerGetsInAtOnceWhileGuessersElsewhereHammerHisAccount) {
    constexpr int kGuessers = 4;
    constexpr int kMaxGuesses = 40;
    std::atomic<bool> stop{false};
    std::atomic<int> throttledGuessers{0};
    std::vector<std::thread> guessers;
    for (int g = 0; g < kGuessers; ++g) {
        guessers.emplace_back([&, g] {
            bool throttled = false;
            for (int guess = 0; guess < kMaxGuesses && !stop; ++guess) {
                CRawResponse answer =
                    Login(server.User(), "guess " + std::to_string(guess), Address(1, g));
                if (answer.status == 429 && !throttled) {
                    throttled = true;
                    ++throttledGuessers;
                }
            }
        });
    }
    // Once every guesser is being told to wait, the owner signs in for the
    // first time (a real password check) from his own address.
    auto deadline = Clock::now() + std::chrono::milliseconds(kGuessersThrottledWithinMs);
    while (throttledGuessers < kGuessers && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(throttledGuessers.load(), kGuessers);
    CRawResponse owner = Login(server.User(), server.Password(), kHome);
    stop = true;
    for (std::thread& guesser : guessers) {
        guesser.join();
    }
    EXPECT_EQ(owner.status, 200) << owner.body;
}

TEST_F(ApiServerGuessing, ACrowdBehindOneAddressIsNeverRefused) {
    constexpr int kPlayers = 32;
    constexpr int kMaxAttempts = 50;
    const std::string crowd = Address(2, 0);
    std::vector<std::string> players;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back("player" + std::to_string(i));
        ASSERT_TRUE(server.AddAccount(players.back(), players.back() + " pass"));
    }
    struct Case {
        const char* why;
        bool oneAccount;
    };
    // One account first: the players' own accounts use none of its
    // remembered credentials.
    const Case cases[] = {{"all on one account", true}, {"each with an account", false}};
    for (const Case& c : cases) {
        auto user = [&](int i) { return c.oneAccount ? server.User() : players[i]; };
        auto password = [&](int i) {
            return c.oneAccount ? server.Password() : players[i] + " pass";
        };
        // One of them mistypes first.
        ASSERT_EQ(Login(user(0), "typo", crowd).status, 401) << c.why;
        std::atomic<int> signedIn{0};
        std::atomic<int> throttled{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kPlayers; ++i) {
            threads.emplace_back([&, i] {
                for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
                    CRawResponse answer = Login(user(i), password(i), crowd);
                    if (answer.status == 200) {
                        ++signedIn;
                        return;
                    }
                    throttled += answer.status == 429 ? 1 : 0;
                    // A 503 (every hash turn taken) is the only other
                    // answer expected; it is tried again.
                    EXPECT_EQ(answer.status, 503) << c.why << ": " << answer.body;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(throttled.load(), 0) << c.why;
        EXPECT_EQ(signedIn.load(), kPlayers) << c.why;
    }
}

TEST_F(ApiServerGuessing, AGuesserIsThrottledOnItsOwnPairAlone) {
    ASSERT_TRUE(server.AddAccount("neighbour", "neighbour pass"));
    const std::string guesser = Address(3, 0);
    int failures = 0;
    int throttled = 0;
    for (int guess = 0; guess < 40 && throttled < 3; ++guess) {
        CRawResponse answer = Login(server.User(), "guess " + std::to_string(guess), guesser);
        if (answer.status == 401) {
            ++failures;
            continue;
        }
        ASSERT_EQ(answer.status, 429) << answer.body;
        ++throttled;
        EXPECT_GE(RetryAfter(answer), 1);
        EXPECT_LE(RetryAfter(answer), kMaxRetryAfter);
        // Nobody else waits for this guesser: the account from another
        // address, and another account from the guesser's address, still
        // get their passwords checked.
        EXPECT_EQ(Login(server.User(), "elsewhere", Address(4, throttled)).status, 401);
        EXPECT_EQ(Login("neighbour", "wrong", guesser).status, 401);
    }
    EXPECT_EQ(throttled, 3);
    EXPECT_GE(failures, kPairFreeFailures);
    // Well below the address's own free failures, so only the pair waited.
    EXPECT_LT(failures + throttled, kAddressFreeFailures);
    EXPECT_EQ(Login(server.User(), server.Password(), kHome).status, 200);
    EXPECT_EQ(Login("neighbour", "neighbour pass", guesser).status, 200);
}

TEST_F(ApiServerGuessing, SpreadGuessersSlowTheAccountButNotWhereItsOwnerSignedIn) {
    ASSERT_EQ(Login(server.User(), server.Password(), kHome).status, 200);
    // One guess from each of many addresses: no pair and no address ever
    // reaches its own count, the account only past its higher one.
    EXPECT_GE(SlowDownAccount(10, 2), kAccountFreeFailures);
    // The owner's address is spared: his typo is checked, not refused.
    EXPECT_EQ(Login(server.User(), "typo", kHome).status, 401);

    // A restart forgets the remembered credentials and the counts, but not
    // where the account signed in.
    ASSERT_TRUE(server.Restart()) << server.Error();
    EXPECT_GE(SlowDownAccount(20, 8), kAccountFreeFailures);
    CRawResponse stranger = Login(server.User(), server.Password(), Address(30, 0));
    EXPECT_EQ(stranger.status, 429) << "an address the owner never used waits";
    EXPECT_GE(RetryAfter(stranger), 1);
    CRawResponse owner = Login(server.User(), server.Password(), kHome);
    EXPECT_EQ(owner.status, 200) << owner.body;
}

TEST_F(ApiServerGuessing, TheRememberedPlacesNameNoAccountAndNoAddress) {
    ASSERT_TRUE(server.AddAccount("neighbour", "neighbour pass"));
    const std::string far = Address(7, 6);
    const std::string near = Address(7, 7);
    ASSERT_EQ(Login(server.User(), server.Password(), kHome).status, 200);
    ASSERT_EQ(Login("neighbour", "neighbour pass", near).status, 200);
    // A place is remembered where the password is checked: after a restart
    // the remembered credentials are gone, and the next sign-in is checked.
    ASSERT_TRUE(server.Restart()) << server.Error();
    ASSERT_EQ(Login(server.User(), server.Password(), far).status, 200);

    std::vector<std::string> places = ReadColumn(server.DatabasePath(), kPlacesQuery);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(std::set<std::string>(places.begin(), places.end()).size(), 3u);
    const std::string clear[] = {server.User(), "neighbour", kHome, far, near};
    for (const std::string& place : places) {
        for (const std::string& text : clear) {
            EXPECT_EQ(place.find(text), std::string::npos) << place << " holds " << text;
        }
    }
    // No address is anywhere in the database's files.
    std::string bytes =
        ReadBytes(server.DatabasePath()) + ReadBytes(server.DatabasePath() + "-wal");
    ASSERT_FALSE(bytes.empty());
    for (const std::string& address : {far, near}) {
        EXPECT_EQ(bytes.find(address), std::string::npos) << address;
    }

    // Another database keys the same sign-in differently, under a key of
    // its own.
    CReferenceServer other;
    ASSERT_TRUE(other.Ready()) << other.Error();
    CSignedCall call;
    call.method = "login";
    call.key = other.AppKey();
    call.secret = other.Secret();
    call.data = "{}";
    ASSERT_EQ(RawExchange(other.Port(),
                          RawRequest("POST", "/api/login", call.Form(),
                                     BasicAuth(other.User(), other.Password())),
                          kHome)
                  .status,
              200);
    std::vector<std::string> otherPlaces = ReadColumn(other.DatabasePath(), kPlacesQuery);
    ASSERT_EQ(otherPlaces.size(), 1u);
    EXPECT_EQ(std::count(places.begin(), places.end(), otherPlaces[0]), 0);
    const char kKeyQuery[] = "SELECT value FROM server_settings";
    std::vector<std::string> key = ReadColumn(server.DatabasePath(), kKeyQuery);
    std::vector<std::string> otherKey = ReadColumn(other.DatabasePath(), kKeyQuery);
    ASSERT_EQ(key.size(), 1u);
    ASSERT_EQ(otherKey.size(), 1u);
    EXPECT_EQ(key[0].size(), 32u);
    EXPECT_NE(key[0], otherKey[0]);
}

}  // namespace
