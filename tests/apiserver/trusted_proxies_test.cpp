// Which client a request from a trusted proxy names in X-Forwarded-For: the
// right-most entry that is not a trusted proxy itself, or the peer when the
// header gives no clear answer; and which proxies the command line trusts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apiserver/http/trusted_proxies.h"
#include "apiserver/server_options.h"

namespace {

// Checks how a client's address is found behind proxies. TestProxies builds a set of trusted
// ranges, and ClientAddress reads X-Forwarded-For from the right, skipping trusted hops until it
// meets another address or an entry it can't read; in the second case the peer's own address is
// the answer. The remaining tests cover the parts this rests on: which addresses a range contains,
// the one spelling an address is reduced to, and the command-line option that supplies the ranges.
const char kProxy[] = "127.0.0.10";
// Differs from kProxy in the last octet alone and lies in none of the ranges of TestProxies, so
// being a loopback address is not enough to be trusted.
const char kUntrusted[] = "127.0.0.20";
const char kClient[] = "203.0.113.7";

// The set mixes single addresses with ranges of both IP versions; a range without a slash covers
// just that address.
CTrustedProxies TestProxies() {
    CTrustedProxies proxies;
    for (const char* range : {kProxy, "10.0.0.0/8", "2001:db8::/32", "::1"}) {
        EXPECT_TRUE(proxies.Add(range)) << range;
    }
    return proxies;
}

// Joins the entry with itself as a proxy chain would: two times "a" gives "a, a", and zero times
// gives an empty text.
std::string Repeated(const std::string& entry, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += (i == 0 ? "" : ", ") + entry;
    }
    return text;
}

TEST(ApiServerTrustedProxies, TakesTheRightMostUntrustedEntry) {
    struct Case {
        const char* why;
        std::string peer;
        std::string forwardedFor;
        std::string expected;
    };
    // One hop fewer than the limit, so the client placed before them is the last entry still read.
    // The table's final row adds one more trusted hop on the right, which pushes the client out of
    // reach and leaves the peer.
    const std::string trustedHops = Repeated("10.1.2.3", CTrustedProxies::kMaxHops - 1);
    const Case cases[] = {
        {"an untrusted peer's header is never read", kUntrusted, kClient, kUntrusted},
        {"one client", kProxy, kClient, kClient},
        {"what the client wrote before its own entry", kProxy, "198.51.100.1, 203.0.113.7",
         kClient},
        {"trusted hops after the client are skipped", kProxy, "203.0.113.7, 10.9.9.9", kClient},
        {"without spaces, and with spaces around", kProxy, "203.0.113.7,10.0.0.1 , 127.0.0.10",
         kClient},
        {"junk before the client is never read", kProxy, "<script>, unknown, 203.0.113.7", kClient},
        {"a header far longer than it is read", kProxy, std::string(10000, 'x') + ", 203.0.113.7",
         kClient},
        {"IPv6 in its canonical text", kProxy, "2001:0DB9:0:0::0001", "2001:db9::1"},
        {"IPv4-mapped IPv6 is the IPv4 client", kProxy, "::ffff:203.0.113.7", kClient},
        {"a trusted IPv6 peer", "::1", kClient, kClient},
        {"a trusted peer as IPv4-mapped IPv6", "::ffff:127.0.0.10", kClient, kClient},
        {"as many trusted hops as are read, and the client", kProxy, "203.0.113.7, " + trustedHops,
         kClient},
        // Each of these leaves the peer's own address.
        {"no header", kProxy, "", kProxy},
        {"only spaces", kProxy, "  ", kProxy},
        {"only trusted entries", kProxy, "10.0.0.1, 127.0.0.10", kProxy},
        {"a malformed last entry", kProxy, "203.0.113.7, junk", kProxy},
        {"an empty last entry", kProxy, "203.0.113.7,", kProxy},
        {"an empty entry between", kProxy, "203.0.113.7,,10.0.0.1", kProxy},
        {"a port", kProxy, "203.0.113.7:4711", kProxy},
        {"brackets", kProxy, "[2001:db9::1]", kProxy},
        {"a zone id", kProxy, "fe80::1%eth0", kProxy},
        {"a name", kProxy, "player.example", kProxy},
        {"leading zeros", kProxy, "010.0.0.1", kProxy},
        {"three parts", kProxy, "203.0.113", kProxy},
        {"an entry too long to be one", kProxy,
         std::string(CTrustedProxies::kMaxEntryBytes, ' ') + "203.0.113.7", kProxy},
        {"more trusted hops than are read", kProxy, "203.0.113.7, " + trustedHops + ", 10.1.2.3",
         kProxy},
    };
    const CTrustedProxies proxies = TestProxies();
    for (const Case& c : cases) {
        // The reason is printed on failure, since many rows share the same peer and the same
        // expected address.
        EXPECT_EQ(proxies.ClientAddress(c.peer, c.forwardedFor), c.expected) << c.why;
    }
}

TEST(ApiServerTrustedProxies, RangesCoverTheirAddressesOnly) {
    CTrustedProxies proxies;
    // A /20 fixes the upper four bits of the third octet, so 16 covers 16 to 31, and 15 and 32 are
    // the nearest misses. A /33 fixes one bit of the third group, which covers 8000 to ffff and
    // leaves out 7fff.
    for (const char* range : {"192.168.16.0/20", "2001:db8:8000::/33", "198.51.100.1"}) {
        ASSERT_TRUE(proxies.Add(range)) << range;
    }
    // IPv4-mapped IPv6, in either spelling, is the IPv4 address it maps.
    const std::vector<std::string> inside = {
        "192.168.16.0",    "192.168.31.255",   "::ffff:192.168.20.1", "::ffff:c0a8:1001",
        "2001:db8:8000::", "2001:db8:ffff::1", "198.51.100.1"};
    // The spelling without "ffff" has the same last 32 bits as one of the inside addresses, but it
    // is not the IPv4-mapped form and must not match the IPv4 range.
    const std::vector<std::string> outside = {"192.168.15.255",
                                              "192.168.32.0",
                                              "2001:db8:7fff::1",
                                              "2001:db9::",
                                              "198.51.100.2",
                                              "::c0a8:1001",
                                              "junk",
                                              ""};
    for (const std::string& address : inside) {
        EXPECT_TRUE(proxies.Contains(address)) << address;
    }
    for (const std::string& address : outside) {
        EXPECT_FALSE(proxies.Contains(address)) << address;
    }
    // Ranges are listed in the order they were added.
    EXPECT_EQ(proxies.Describe(), "192.168.16.0/20, 2001:db8:8000::/33, 198.51.100.1");
}

TEST(ApiServerTrustedProxies, AddressesAreKeyedInOneSpelling) {
    const std::pair<const char*, const char*> cases[] = {
        {"203.0.113.7", "203.0.113.7"},
        {"2001:0DB8:0000::0001", "2001:db8::1"},
        {"::FFFF:203.0.113.7", kClient},
        {"0:0:0:0:0:0:0:1", "::1"},
        {" 203.0.113.7", ""},
        {"203.0.113.7:80", ""},
        {"fe80::1%1", ""},
        {"localhost", ""},
    };
    // An empty result means that the text is no plain address. Spaces, ports, zone ids and names
    // are refused, not trimmed, so one client can't appear under several keys.
    for (const auto& c : cases) {
        EXPECT_EQ(NormalAddress(c.first), c.second) << c.first;
    }
}

TEST(ApiServerOptions, TrustedProxiesRepeatAndAreChecked) {
    // The first element is the command, with no program name before it, and the count passed below
    // includes it.
    const char* serve[] = {"serve",      "--db",
                           "a.db",       "--trusted-proxy",
                           "127.0.0.1",  "--trusted-proxy",
                           "10.0.0.0/8", "--trusted-proxy",
                           "::1"};
    CServerOptions options;
    std::string error;
    ASSERT_TRUE(ParseServerOptions(9, serve, options, error)) << error;
    EXPECT_EQ(options.trustedProxies, (std::vector<std::string>{"127.0.0.1", "10.0.0.0/8", "::1"}));
    const char* none[] = {"serve", "--db", "a.db"};
    // The same `options` is parsed into again, so this also checks that the proxies of the earlier
    // call are cleared.
    ASSERT_TRUE(ParseServerOptions(3, none, options, error)) << error;
    EXPECT_TRUE(options.trustedProxies.empty());

    // The prefix lengths 33 and 129 are one past the 32 and 128 bits of IPv4 and IPv6; the others
    // break the form of an address or of its length.
    for (const char* bad : {"nginx.local", "10.0.0.0/33", "::/129", "10.0.0.0/", "10.0.0.0/+8",
                            "10.0.0.0/8/8", "127.0.0.1:80", ""}) {
        const char* args[] = {"serve", "--db", "a.db", "--trusted-proxy", bad};
        EXPECT_FALSE(ParseServerOptions(5, args, options, error)) << bad;
        // The message has to name the option, so the user can tell which argument was wrong.
        EXPECT_NE(error.find("--trusted-proxy"), std::string::npos) << bad << ": " << error;
    }
    // The address itself is fine here; it is the command that has no use for the option.
    const char* init[] = {"init", "--db", "a.db", "--trusted-proxy", "127.0.0.1"};
    EXPECT_FALSE(ParseServerOptions(5, init, options, error));
    EXPECT_NE(error.find("does not take"), std::string::npos) << error;
}

}  // namespace
