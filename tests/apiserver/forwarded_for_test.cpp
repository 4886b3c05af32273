// The real server behind a trusted proxy on loopback: the sign-in throttle
// counts each client by the address the proxy names in X-Forwarded-For, the
// right-most one that is not a trusted proxy; from any other peer the header
// is ignored, so that a guesser cannot escape its count by writing one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/apiserver/server_fixture.h"

namespace {

// The proxy's own address, and a client that connects directly.
const char kProxy[] = "127.0.0.10";
const char kDirect[] = "127.0.0.20";
// Also trusted: the hops a request may pass before the proxy.
const char kInnerProxies[] = "10.0.0.0/8";
// The pair's free failures as the README states them; fewer per client
// than that are all checked, and more than the address's free failures
// (20) pass through the proxy in all.
constexpr int kFreeFailuresPerClient = 4;
constexpr int kClients = 6;
// Only bounds a server that never throttles: its waits double from a
// second, so a throttled key is told to wait long before this.
constexpr int kMaxGuesses = 40;

CReferenceServerOptions BehindProxy() {
    CReferenceServerOptions options;
    options.trustedProxies = {kProxy, kInnerProxies};
    return options;
}

// A client address of row `row`'s own: 198.18.ROW.I.
std::string Client(int row, int i) {
    return "198.18." + std::to_string(row) + "." + std::to_string(i + 1);
}

// `request` with one X-Forwarded-For field for each of `fields`, in order.
std::string WithForwardedFor(std::string request, const std::vector<std::string>& fields) {
    size_t at = request.find("\r\n") + 2;
    for (const std::string& field : fields) {
        const std::string line = "X-Forwarded-For: " + field + "\r\n";
        request.insert(at, line);
        at += line.size();
    }
    return request;
}

class ApiServerForwardedFor : public ApiServerFixture {
  protected:
    ApiServerForwardedFor() : ApiServerFixture(BehindProxy()) {}

    CRawResponse Login(const std::string& user, const std::string& password,
                       const std::vector<std::string>& forwardedFor,
                       const std::string& peer = kProxy) const {
        const std::string request = RawRequest("POST", "/api/login", Signed("login", "{}").Form(),
                                               BasicAuth(user, password));
        return RawExchange(server.Port(), WithForwardedFor(request, forwardedFor), peer);
    }

    // Wrong passwords for `user`, the i-th with the header `fields(i)`,
    // until one is refused with 429; false when none is.
    template <class Fields>
    bool Throttled(const std::string& user, Fields fields, const std::string& peer = kProxy) const {
        for (int i = 0; i < kMaxGuesses; ++i) {
            CRawResponse answer = Login(user, "guess " + std::to_string(i), fields(i), peer);
            if (answer.status == 429) {
                return true;
            }
            EXPECT_EQ(answer.status, 401) << answer.body;
        }
        return false;
    }

    // `kFreeFailuresPerClient` wrong passwords for `user` from each of
    // `kClients` clients, client i sending `fields(i)`: all are checked.
    template <class Fields>
    void EachCheckedOnItsOwn(const std::string& user, Fields fields) const {
        for (int round = 0; round < kFreeFailuresPerClient; ++round) {
            for (int i = 0; i < kClients; ++i) {
                EXPECT_EQ(Login(user, "wrong " + std::to_string(round), fields(i)).status, 401)
                    << "client " << i << ", round " << round;
            }
        }
    }
};

}  // namespace

TEST_F(ApiServerForwardedFor, EachClientBehindTheProxyIsCountedByItsOwnAddress) {
    // More failures through the proxy than the pair or one address may
    // make, spread over its clients: none of them is slowed down.
    EachCheckedOnItsOwn(server.User(),
                        [](int i) { return std::vector<std::string>{Client(1, i)}; });
    // The one who goes on guessing is, by its own address.
    EXPECT_TRUE(
        Throttled(server.User(), [](int) { return std::vector<std::string>{Client(1, 0)}; }));
    // The owner, through the same proxy from elsewhere, gets in at once.
    CRawResponse owner = Login(server.User(), server.Password(), {Client(1, 99)});
    EXPECT_EQ(owner.status, 200) << owner.body;
}

TEST_F(ApiServerForwardedFor, AnUntrustedPeerCannotEscapeItsCountWithTheHeader) {
    // A fresh forwarded address on every guess, sent directly.
    EXPECT_TRUE(Throttled(
        server.User(), [](int i) { return std::vector<std::string>{Client(2, i)}; }, kDirect));
    // The throttle was the guesser's: the owner, directly from another
    // address, gets in at once.
    CRawResponse owner =
        RawExchange(server.Port(),
                    RawRequest("POST", "/api/login", Signed("login", "{}").Form(), Credentials()),
                    "127.0.0.21");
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
        auto fields = [&c, row](int i) { return c.fields(row, i); };
        if (c.ownClients) {
            EachCheckedOnItsOwn(user, fields);
        } else {
            EXPECT_TRUE(Throttled(user, fields));
        }
        ++row;
    }
}
