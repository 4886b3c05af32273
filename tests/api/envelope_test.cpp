// The client's signed envelope without a network: the exact query for a
// method and data (written out by hand, signed by an independent HMAC) and
// its timestamp.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "api/hf_api.h"
#include "tests/api/oracle.h"

namespace {

// Letters and digits only, so percent-encoding leaves the key as it is and the tests can paste it
// into both the signed text and the expected query.
const char kKey[] = "AppKey0123456789abcdefghijk";     // 27 letters and digits
const char kSecret[] = "Secret0123456789abcdefghijk";  // likewise
constexpr int64_t kFixedTime = 1700000000;             // 2023-11-14
constexpr int64_t kAfter2038 = 4102444800;             // 2100-01-01, needs 64 bits

// Clocks for SetClock that stand still, so the expected timestamps can be written as literals.
int64_t FixedClock() {
    return kFixedTime;
}
int64_t ClockAfter2038() {
    return kAfter2038;
}

TEST(ApiSignedQuery, MatchesTheEnvelopeLayout) {
    CHFApi api;
    api.SetAppKey(kKey, kSecret);
    api.SetClock(FixedClock);
    struct Case {
        const char* method;
        std::string data;
        bool isGet;
        const char* encodedData;
    };
    const Case cases[] = {
        {"login", "{}", false, "%7b%7d"},
        {"login", "", false, ""},
        {"glStats", "a b", false, "a+b"},
        {"glStats", "a b", true, "a%20b"},
        {"glStats", "{\"glVendor\":\"Mesa/X.org\"}", false,
         "%7b%22glVendor%22%3a%22Mesa%2fX%2eorg%22%7d"},
    };
    for (const Case& c : cases) {
        // The signed text holds the raw data; the query the encoded data.
        std::string signedText =
            std::string(c.method) + "?key=" + kKey + "&data=" + c.data + "&timestamp=1700000000";
        // The method is part of the signed text but not of the query. For "a b" the text signed is
        // the same for GET and POST, so both rows carry one hash although the queries show "a%20b"
        // and "a+b".
        std::string expected =
            std::string("key=") + kKey + "&data=" + c.encodedData +
            "&timestamp=1700000000&hash=" + OracleHmacSha256(signedText, kSecret);
        EXPECT_EQ(api.BuildSignedQuery(c.method, c.data, c.isGet), expected) << c.method;
    }
}

// A signed 32-bit timestamp would wrap 4102444800 to -192522496; the full number has to appear in
// the query and in the text that is signed.
TEST(ApiSignedQuery, TimestampsPast2038) {
    CHFApi api;
    api.SetAppKey(kKey, kSecret);
    api.SetClock(ClockAfter2038);
    std::string query = api.BuildSignedQuery("login", "{}", false);
    std::string signedText = std::string("login?key=") + kKey + "&data={}&timestamp=4102444800";
    EXPECT_EQ(query, std::string("key=") + kKey + "&data=%7b%7d&timestamp=4102444800&hash=" +
                         OracleHmacSha256(signedText, kSecret));
}

TEST(ApiSignedQuery, BeforeAnyClockCheckTheTimestampIsTheLocalClock) {
    CHFApi api;
    api.SetAppKey(kKey, kSecret);
    EXPECT_EQ(api.ClockOffset(), 0);
    EXPECT_EQ(api.LastClockCheck(), 0);
    // Readings on both sides of the call bracket the timestamp, so a second that ticks over during
    // it does no harm.
    int64_t before = std::time(nullptr);
    std::string query = api.BuildSignedQuery("login", "{}", false);
    int64_t after = std::time(nullptr);
    // 11 is the length of "&timestamp="; the number then runs up to the "&" that starts the hash.
    size_t start = query.find("&timestamp=") + 11;
    int64_t timestamp = std::stoll(query.substr(start, query.find('&', start) - start));
    EXPECT_GE(timestamp, before);
    EXPECT_LE(timestamp, after);
}

TEST(ApiSignedQuery, SameSecondGivesTheSameQuery) {
    CHFApi api;
    api.SetAppKey(kKey, kSecret);
    // Retry when a second boundary falls between the two readings.
    for (int attempt = 0; attempt < 5; ++attempt) {
        int64_t before = std::time(nullptr);
        std::string first = api.BuildSignedQuery("glStats", "{\"a\":\"b c\"}", false);
        std::string second = api.BuildSignedQuery("glStats", "{\"a\":\"b c\"}", false);
        // The second is still the one read before both calls, so both were signed with the same
        // timestamp and any difference would come from something else.
        if (std::time(nullptr) == before) {
            EXPECT_EQ(first, second);
            return;
        }
    }
    FAIL() << "never two readings within one second";
}

TEST(ApiSignedQuery, KeyAndSecretChangeTheSignature) {
    CHFApi api;
    api.SetClock(FixedClock);
    api.SetAppKey(kKey, kSecret);
    std::string original = api.BuildSignedQuery("login", "{}", false);
    // The longer secret still contains kSecret, so the search for kSecret at the end would find
    // either one in the query.
    api.SetAppKey(kKey, std::string(kSecret) + "x");
    std::string otherSecret = api.BuildSignedQuery("login", "{}", false);
    EXPECT_EQ(original.substr(0, original.find("&hash=")),
              otherSecret.substr(0, otherSecret.find("&hash=")))
        << "the secret never travels";
    // Everything before the hash was just found equal, so the difference must lie in the hash
    // itself.
    EXPECT_NE(original, otherSecret);
    EXPECT_EQ(otherSecret.find(std::string(kSecret)), std::string::npos);
}

TEST(ApiDefaults, FreshObject) {
    CHFApi api;
    EXPECT_EQ(api.BaseUrl(), CHFApi::DefaultBaseUrl());
    EXPECT_EQ(api.BaseUrl().back(), '/');
    EXPECT_FALSE(api.StreamOpen());
    // Without an open stream, reading and asking for the length both give 0.
    EXPECT_EQ(api.ReadStream(), 0);
    EXPECT_EQ(api.StreamLength(), 0);
    api.CloseStream();  // nothing open: nothing happens
    EXPECT_FALSE(api.StreamOpen());
}

}  // namespace
