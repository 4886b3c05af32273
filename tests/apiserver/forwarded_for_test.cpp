// The real server behind a trusted proxy on loopback: the sign-in throttle
// counts each client by the address the proxy names in X-Forwarded-For, the
// right-most one that is not a trusted proxy; from any other peer the header
// is ignored, so that a guesser cannot escape its count by writing one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/apiserver/server_fixture.h"
#include "tests/apiserver/sign_in_probe.h"

namespace {

// The proxy's own address, and clients that connect directly.
const char kProxy[] = "127.0.0.10";
const char kDirect[] = "127.0.0.20";
const char kOtherDirect[] = "127.0.0.21";
// Also trusted: the hops a request may pass before the proxy.
const char kInnerProxies[] = "10.0.0.0/8";

CReferenceServerOptions BehindProxy() {
    CReferenceServerOptions options;
    options.trustedProxies = {kProxy, kInnerProxies};
    return options;
}

// A client address of row `row`'s own: 198.18.ROW.I.
std::string Client(int row, int i) {
    return "198.18." + std::to_string(row) + "." + std::to_string(i + 1);
}

// Through the proxy, with these X-Forwarded-For fields.
SSender ViaProxy(const std::vector<std::string>& fields) {
    return SSender{kProxy, fields};
}

class ApiServerForwardedFor : public ApiServerFixture {
  protected:
    ApiServerForwardedFor() : ApiServerFixture(BehindProxy()), probe(server, server.Port()) {}

    CSignInProbe probe;
};

}  // namespace

TEST_F(ApiServerForwardedFor, EachClientBehindTheProxyIsCountedByItsOwnAddress) {
    // More failures through the proxy than the pair or one address may
    // make, spread over its clients: none of them is slowed down.
    probe.EachCheckedOnItsOwn(server.User(), [](int i) { return ViaProxy({Client(1, i)}); });
    // The one who goes on guessing is, by its own address.
    EXPECT_TRUE(probe.Throttled(server.User(), [](int) { return ViaProxy({Client(1, 0)}); }));
    // The owner, through the same proxy from elsewhere, gets in at once.
    CRawResponse owner = probe.Login(server.User(), server.Password(), ViaProxy({Client(1, 99)}));
    EXPECT_EQ(owner.status, 200) << owner.body;
}

TEST_F(ApiServerForwardedFor, TheTrustedProxiesAreLoggedAtStart) {
    EXPECT_NE(server.Log().find("trusted proxies " + std::string(kProxy) + ", " + kInnerProxies),
              std::string::npos)
        << server.Log();
}

TEST_F(ApiServerForwardedFor, AnUntrustedPeerCannotEscapeItsCountWithTheHeader) {
    // A fresh forwarded address on every guess, sent directly.
    EXPECT_TRUE(probe.Throttled(server.User(), [](int i) {
        return SSender{kDirect, {Client(2, i)}};
    }));
    // The throttle was the guesser's: the owner, directly from another
    // address, gets in at once.
    CRawResponse owner = probe.Login(server.User(), server.Password(), SSender{kOtherDirect, {}});
    EXPECT_EQ(owner.status, 200) << owner.body;
}

TEST_F(ApiServerForwardedFor, TheClientIsTheRightMostEntryThatIsNoTrustedProxy) {
    using Fields = std::vector<std::string>;
    struct Case {
        const char* why;
        Fields (*fields)(int row, int i);
        // Whether client i is a client of its own (each is checked), or
        // all i are one key (which is throttled).
        bool ownClients;
    };
    const Case cases[] = {
        {"one entry", [](int row, int i) { return Fields{Client(row, i)}; }, true},
        {"trusted hops after the client are skipped",
         [](int row, int i) { return Fields{Client(row, i) + ", 10.1.1.1, 10.2.2.2"}; }, true},
        {"what the client wrote before its entry is not read",
         [](int row, int i) { return Fields{"192.0.2.1, " + Client(row, i)}; }, true},
        {"the last of several fields counts",
         [](int row, int i) {
             return Fields{"192.0.2.1", Client(row, i)};
         },
         true},
        {"whatever a client writes before its entry, it is one client",
         [](int row, int i) { return Fields{Client(99, i) + ", " + Client(row, 0)}; }, false},
        {"a malformed last entry leaves the proxy's address",
         [](int row, int i) { return Fields{Client(row, i) + ", not-an-address"}; }, false},
        {"a port leaves the proxy's address",
         [](int row, int i) { return Fields{Client(row, i) + ":4711"}; }, false},
    };
    int row = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A user name of the row's own: the counts of one row do not reach
        // into the next.
        const std::string user = "row" + std::to_string(row);
        auto senderOf = [&c, row](int i) { return ViaProxy(c.fields(row, i)); };
        if (c.ownClients) {
            probe.EachCheckedOnItsOwn(user, senderOf);
        } else {
            EXPECT_TRUE(probe.Throttled(user, senderOf));
        }
        ++row;
    }
}
