// The real server's caps on open connections: one client address cannot
// hold more than its share, and when the server is full a newcomer takes
// the place of the oldest connection that has not sent a complete request
// head (idle keep-alive ones first), over plain HTTP and over TLS, where a
// connection that never sends its hello counts as such. Only when every
// connection is in the middle of a request is the newcomer refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/apiserver/server_fixture.h"
#include "tests/support/slow_build.h"
#include "tests/support/tls_client.h"

namespace {

// The server's default cap per client address, as its README states it.
constexpr int kPerAddressCap = 32;
// A small global cap for the shedding tests, and the clients that come
// when it is reached.
constexpr int kSmallCap = 64;
constexpr int kNewcomers = 10;
constexpr int kLongKeepAliveSeconds = 300;
// Bounds a hung server only.
constexpr int kAnswerWithinMs = ScaledMs(20000);

// The source address of the i-th of many idle clients: a few on each of
// 16 addresses, all under the per-address cap.
std::string IdleAddress(int i) {
    return "127.0.1." + std::to_string(1 + i % 16);
}

// One request answered on an open connection, which stays open.
bool ServedKeepingOpen(CRawConnection& connection) {
    return ServedKeepingOpen(connection, kAnswerWithinMs);
}

// A request whose head is in (the server says so with its interim answer)
// and whose body, kInTheMiddleBody, is still to come.
const char kInTheMiddleBody[] = "body";
bool InTheMiddle(CRawConnection& connection) {
    const std::string head =
        "POST /in-the-middle HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Expect: 100-continue\r\nContent-Length: 4\r\n\r\n";
    return connection.Send(head) && connection.WaitReceived("HTTP/1.1 100", kAnswerWithinMs);
}

CReferenceServerOptions SmallCap(bool tls) {
    CReferenceServerOptions options;
    options.maxConnections = kSmallCap;
    // The idle connections stay until they are shed, however long the
    // test takes.
    options.keepAliveSeconds = kLongKeepAliveSeconds;
    if (tls) {
        options.tlsCertificate = ETestCertificate::kGood;
    }
    return options;
}

std::vector<std::unique_ptr<CRawConnection>> OpenIdle(int port, int count) {
    std::vector<std::unique_ptr<CRawConnection>> idle;
    for (int i = 0; i < count; ++i) {
        idle.push_back(std::make_unique<CRawConnection>(port, IdleAddress(i)));
    }
    return idle;
}

class ApiServerConnectionCaps : public ApiServerFixture {};

// A small cap per address, and a trusted proxy.
constexpr int kSmallPerAddressCap = 4;
const char kProxy[] = "127.0.0.10";

class ApiServerProxyCaps : public ApiServerFixture {
  protected:
    static CReferenceServerOptions Options() {
        CReferenceServerOptions options = SmallCap(false);
        options.maxConnectionsPerAddress = kSmallPerAddressCap;
        options.trustedProxies = {kProxy};
        return options;
    }
    ApiServerProxyCaps() : ApiServerFixture(Options()) {}
};

class ApiServerShedding : public ApiServerFixture {
  protected:
    ApiServerShedding() : ApiServerFixture(SmallCap(false)) {}
};

class ApiServerTlsShedding : public ApiServerFixture {
  protected:
    ApiServerTlsShedding() : ApiServerFixture(SmallCap(true)) {}
};

}  // namespace

TEST_F(ApiServerConnectionCaps, OneAddressHoldsNoMoreThanItsShare) {
    constexpr int kIdle = kPerAddressCap + 8;
    std::vector<std::unique_ptr<CRawConnection>> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<CRawConnection>(server.Port(), "127.0.0.2"));
        ASSERT_TRUE(idle.back()->Ok()) << i;
    }
    // Accepted in the order they connected: those beyond the cap are closed
    // at once, without an answer.
    for (int i = kPerAddressCap; i < kIdle; ++i) {
        EXPECT_TRUE(idle[i]->WaitClosed(kAnswerWithinMs)) << i;
        EXPECT_EQ(idle[i]->received, "") << i;
    }
    EXPECT_EQ(RawExchange(server.Port(), RawRequest("GET", "/from-another-address", "")).status,
              404);
    CRawConnection oneMore(server.Port(), "127.0.0.2");
    EXPECT_TRUE(oneMore.WaitClosed(kAnswerWithinMs));
    // Those within the cap were kept and are served.
    for (int i = 0; i < kPerAddressCap; ++i) {
        EXPECT_TRUE(ServedKeepingOpen(*idle[i])) << i;
    }
}

TEST_F(ApiServerShedding, NewcomersTakeThePlaceOfTheOldestIdle) {
    // The server filled with idle keep-alive connections, each served once,
    // oldest first.
    std::vector<std::unique_ptr<CRawConnection>> idle = OpenIdle(server.Port(), kSmallCap);
    for (int i = 0; i < kSmallCap; ++i) {
        ASSERT_TRUE(ServedKeepingOpen(*idle[i])) << i;
    }
    // Each newcomer is served and stays open, so that the next one finds
    // the server full again and sheds one more.
    std::vector<std::unique_ptr<CRawConnection>> newcomers;
    for (int j = 0; j < kNewcomers; ++j) {
        newcomers.push_back(std::make_unique<CRawConnection>(server.Port()));
        EXPECT_TRUE(ServedKeepingOpen(*newcomers.back())) << j;
    }
    // The oldest idle ones made room; every other connection is still served.
    for (int i = 0; i < kNewcomers; ++i) {
        EXPECT_TRUE(idle[i]->WaitClosed(kAnswerWithinMs)) << i;
    }
    for (int i = kNewcomers; i < kSmallCap; ++i) {
        EXPECT_TRUE(ServedKeepingOpen(*idle[i])) << i;
    }
    for (int j = 0; j < kNewcomers; ++j) {
        EXPECT_TRUE(ServedKeepingOpen(*newcomers[j])) << j;
    }
}

TEST_F(ApiServerShedding, ANewcomerIsRefusedWhenEveryConnectionIsInARequest) {
    // Each connection's head is in (the server says so with its interim
    // answer); the bodies are still to come.
    std::vector<std::unique_ptr<CRawConnection>> busy = OpenIdle(server.Port(), kSmallCap);
    for (int i = 0; i < kSmallCap; ++i) {
        ASSERT_TRUE(InTheMiddle(*busy[i])) << i;
    }
    CRawConnection newcomer(server.Port());
    EXPECT_TRUE(newcomer.WaitClosed(kAnswerWithinMs));
    EXPECT_EQ(newcomer.received, "");
    for (int i = 0; i < kSmallCap; ++i) {
        ASSERT_TRUE(busy[i]->Send(kInTheMiddleBody)) << i;
        EXPECT_TRUE(busy[i]->WaitReceived(kKeptOpenAnswer, kAnswerWithinMs)) << i;
    }
}

TEST_F(ApiServerTlsShedding, ConnectionsWithoutAHelloMakeRoomOldestFirst) {
    // TCP connections that never send a ClientHello fill the server.
    std::vector<std::unique_ptr<CRawConnection>> silent = OpenIdle(server.Port(), kSmallCap);
    for (int i = 0; i < kSmallCap; ++i) {
        ASSERT_TRUE(silent[i]->Ok()) << i;
    }
    CTlsClientOptions trusting;
    trusting.caFile = CTestCertificates::Shared().CaFile();
    for (int j = 0; j < kNewcomers; ++j) {
        CTlsExchange exchange = TlsExchange(
            server.Port(), RawRequest("GET", "/newcomer-" + std::to_string(j), ""), trusting);
        EXPECT_TRUE(exchange.handshakeDone) << j << ": " << exchange.failure;
        EXPECT_EQ(ParseRawResponse(exchange.received).status, 404) << j;
    }
    // Each newcomer took the place of at most one silent connection (fewer
    // when the one before it had ended already), the oldest first.
    EXPECT_TRUE(silent[0]->WaitClosed(kAnswerWithinMs));
    for (int i = kNewcomers; i < kSmallCap; ++i) {
        EXPECT_FALSE(silent[i]->WaitClosed(0)) << i;
    }
}

TEST_F(ApiServerProxyCaps, ATrustedProxyIsHeldByTheCapInAllOnly) {
    // Another address is held by its cap as before.
    std::vector<std::unique_ptr<CRawConnection>> busy;
    for (int i = 0; i < kSmallPerAddressCap; ++i) {
        busy.push_back(std::make_unique<CRawConnection>(server.Port(), "127.0.0.11"));
        ASSERT_TRUE(InTheMiddle(*busy.back())) << i;
    }
    CRawConnection beyondItsCap(server.Port(), "127.0.0.11");
    EXPECT_TRUE(beyondItsCap.WaitClosed(kAnswerWithinMs));
    // The proxy fills the rest of the server, each connection in a request.
    for (int i = kSmallPerAddressCap; i < kSmallCap; ++i) {
        busy.push_back(std::make_unique<CRawConnection>(server.Port(), kProxy));
        ASSERT_TRUE(InTheMiddle(*busy.back())) << i;
    }
    // With none to make room, one more from the proxy is refused too.
    CRawConnection beyondTheCapInAll(server.Port(), kProxy);
    EXPECT_TRUE(beyondTheCapInAll.WaitClosed(kAnswerWithinMs));
    EXPECT_EQ(beyondTheCapInAll.received, "");
    for (size_t i = 0; i < busy.size(); ++i) {
        ASSERT_TRUE(busy[i]->Send(kInTheMiddleBody)) << i;
        EXPECT_TRUE(busy[i]->WaitReceived(kKeptOpenAnswer, kAnswerWithinMs)) << i;
    }
}
