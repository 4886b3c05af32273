// The cookie jar: kept per origin, trimmed, never carrying control bytes
// into a request, deleted by Max-Age and Expires; and the cookie date
// parser of RFC 6265 section 5.1.1.
#include <gtest/gtest.h>

#include <string>

#include "net/cookie_jar.h"

namespace {

// Feeds CCookieJar and ParseCookieDate with tables of Set-Cookie texts and date strings and
// compares what comes out. Origins are plain string keys and the current time is an argument of
// Store, so nothing here depends on the wall clock. Store takes a cookie in or refuses it, Find
// and HeaderValue then show what the jar holds, and Empty proves that nothing was left behind. The
// date tests call the parser directly, without a jar.
const std::string kA = "http://a:80";
const std::string kB = "http://b:80";
constexpr int64_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC

TEST(CookieJarTest, KeepsCookiesPerOrigin) {
    CCookieJar jar;
    EXPECT_TRUE(jar.Store(kA, "sid=a1", kNow));
    EXPECT_TRUE(jar.Store(kB, "sid=b1; Path=/", kNow));
    EXPECT_TRUE(jar.Store(kA, "x=1", kNow));
    // Each cookie ends in a semicolon and a space, the last one included.
    EXPECT_EQ(jar.HeaderValue(kA), "sid=a1; x=1; ");
    EXPECT_EQ(jar.HeaderValue(kB), "sid=b1; ");
    EXPECT_EQ(jar.HeaderValue("http://c:80"), "");
    EXPECT_TRUE(jar.Store(kA, "sid=a2", kNow));
    EXPECT_EQ(*jar.Find(kA, "sid"), "a2") << "a later value replaces an earlier one";
    EXPECT_EQ(*jar.Find(kB, "sid"), "b1") << "and only in its own origin";
}

TEST(CookieJarTest, ReadsNameAndValueAsBrowsersDo) {
    // The name ends at the first equals sign, so id=a=b gives id the value a=b. Spaces and tabs
    // are trimmed at the ends only: a tab inside the name refuses the cookie. The last row is
    // stored although an attribute holds CR and LF, because the check covers the name and value.
    const struct {
        const char* setCookie;
        bool stored;
        const char* name;
        const char* value;
    } kCases[] = {
        {"id=7; path=/; HttpOnly", true, "id", "7"},
        {"  id \t=  7 ; path=/", true, "id", "7"},
        {"id=", true, "id", ""},
        {"id=a=b", true, "id", "a=b"},
        {"id=\"q\"", true, "id", "\"q\""},
        {"novalue", false, "", ""},
        {"=7", false, "", ""},
        {" =7", false, "", ""},
        {"id=7\r\nX-Injected: 1", false, "", ""},
        {"id=a\nb", false, "", ""},
        {"id=a\x01", false, "", ""},
        {"i\td=1", false, "", ""},
        {"id=a\x7f", false, "", ""},
        {"id=ok; note=\r\n", true, "id", "ok"},
    };
    for (const auto& c : kCases) {
        CCookieJar jar;
        EXPECT_EQ(jar.Store(kA, c.setCookie, kNow), c.stored) << c.setCookie;
        if (c.stored) {
            ASSERT_NE(jar.Find(kA, c.name), nullptr) << c.setCookie;
            EXPECT_EQ(*jar.Find(kA, c.name), c.value) << c.setCookie;
        } else {
            EXPECT_TRUE(jar.Empty()) << c.setCookie;
        }
    }
}

TEST(CookieJarTest, MaxAgeAndExpiresDelete) {
    // Max-Age=junk and an unreadable Expires count as absent, so the cookie stays. Against kNow
    // the 2015 date has passed and the 2100 date has not.
    const struct {
        const char* attributes;
        bool kept;
    } kCases[] = {
        {"", true},
        {"; Max-Age=0", false},
        {"; max-age=-5", false},
        {"; Max-Age=60", true},
        {"; Max-Age=junk", true},
        {"; Expires=Thu, 01 Jan 1970 00:00:00 GMT", false},
        {"; expires=Wed, 21 Oct 2015 07:28:00 GMT", false},
        {"; Expires=Fri, 01 Jan 2100 00:00:00 GMT", true},
        {"; Expires=not a date", true},
        // Max-Age wins over Expires, whichever comes first.
        {"; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=60", true},
        {"; Max-Age=0; Expires=Fri, 01 Jan 2100 00:00:00 GMT", false},
    };
    for (const auto& c : kCases) {
        CCookieJar jar;
        jar.Store(kA, "keep=1", kNow);
        jar.Store(kA, "sid=old", kNow);
        // Store returns true for a deletion as well, and the older sid must go with it.
        EXPECT_TRUE(jar.Store(kA, std::string("sid=new") + c.attributes, kNow)) << c.attributes;
        const std::string* sid = jar.Find(kA, "sid");
        EXPECT_EQ(sid != nullptr, c.kept) << c.attributes;
        if (sid != nullptr) {
            EXPECT_EQ(*sid, "new");
        }
        EXPECT_NE(jar.Find(kA, "keep"), nullptr) << "other cookies stay";
    }
    CCookieJar jar;
    jar.Store(kA, "sid=1; Max-Age=0", kNow);
    EXPECT_TRUE(jar.Empty()) << "an expired cookie is not stored at all";
}

TEST(CookieDateTest, ReadsTheFormsServersSend) {
    // The first four rows are one moment in four spellings: the two-digit year 15 reads as 2015,
    // and month case and single digits do not matter. 2147483648 is 2^31, one more than a signed
    // 32-bit count of seconds can hold.
    const struct {
        const char* text;
        int64_t seconds;
    } kCases[] = {
        {"Wed, 21 Oct 2015 07:28:00 GMT", 1445412480},
        {"Wednesday, 21-Oct-15 07:28:00 GMT", 1445412480},
        {"Wed Oct 21 07:28:00 2015", 1445412480},
        {"21 oct 2015 7:28:0", 1445412480},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Tue, 19 Jan 2038 03:14:08 GMT", 2147483648LL},
        {"Sat, 29 Feb 2020 12:00:00 GMT", 1582977600},
        {"Fri, 31 Dec 9999 23:59:59 GMT", 253402300799LL},
    };
    for (const auto& c : kCases) {
        // Starting at -1 lets the epoch row, whose right answer is 0, prove that the parser wrote
        // its result.
        int64_t seconds = -1;
        EXPECT_TRUE(ParseCookieDate(c.text, seconds)) << c.text;
        EXPECT_EQ(seconds, c.seconds) << c.text;
    }
    for (const char* bad :
         {"", "tomorrow", "Wed, 21 Oct 2015", "21 Oct 2015 25:00:00", "32 Oct 2015 07:28:00",
          "21 Foo 2015 07:28:00", "21 Oct 1500 07:28:00", "21 Oct 2015 07:60:00"}) {
        int64_t seconds = 0;
        EXPECT_FALSE(ParseCookieDate(bad, seconds)) << bad;
    }
}

}  // namespace
