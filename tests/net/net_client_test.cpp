// CNetClient over real loopback connections, and the process-wide address
// cache: which address is tried, when the name is resolved, what is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_client.h"
#include "platform/testing/loopback_server.h"
#include "tests/support/closed_port.h"
#include "tests/support/scripted_server.h"

namespace {

platform::SocketAddress LoopbackAddress(uint16_t port) {
    std::vector<platform::SocketAddress> resolved;
    EXPECT_TRUE(platform::ResolveStreamAddresses("127.0.0.1", std::to_string(port), resolved));
    EXPECT_EQ(resolved.size(), 1u);
    return resolved.empty() ? platform::SocketAddress() : resolved[0];
}

CScript Hold() {
    CScript script;
    script.readRequest = false;
    return script;
}

class NetClientTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(StartNetworking()); }
    void TearDown() override { StopNetworking(); }
};

TEST_F(NetClientTest, SendsAndReceivesUntilThePeerCloses) {
    CScript answer;
    answer.packets = {"HTTP/1.1 204 No Content\r\n\r\n"};
    answer.closeAfter = true;
    CScriptedServer server({answer});

    CNetClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    const std::string request = "PING / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc";
    int32_t length = static_cast<int32_t>(request.size());
    EXPECT_TRUE(client.SendAll(request.data(), length));
    EXPECT_EQ(length, static_cast<int32_t>(request.size()));

    std::string reply;
    char buffer[64];
    int32_t count;
    while ((count = client.Receive(buffer, sizeof buffer)) > 0) {
        reply.append(buffer, static_cast<size_t>(count));
    }
    EXPECT_EQ(count, 0) << "a closed peer reads as 0, not as an error";
    EXPECT_EQ(reply, "HTTP/1.1 204 No Content\r\n\r\n");
    server.Wait();
    const std::vector<CRecordedRequest> received = server.Requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].text, request);
}

TEST_F(NetClientTest, FirstConnectionCachesTheAddressThatAccepted) {
    CScriptedServer server({Hold()});
    CNetClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));

    const AddressCacheKey key("127.0.0.1", std::to_string(server.Port()));
    ASSERT_EQ(addressCache.count(key), 1u);
    EXPECT_EQ(addressCache[key].address, LoopbackAddress(server.Port()).address);
    EXPECT_EQ(addressCache.size(), 1u);
}

TEST_F(NetClientTest, CachedAddressIsUsedWithoutResolving) {
    // The key names a port where nothing listens; only the cached value
    // points at the server. Resolving the key could never reach it.
    CScriptedServer server({Hold()});
    const CClosedPort closed;
    const AddressCacheKey key("127.0.0.1", std::to_string(closed.Port()));
    addressCache[key] = LoopbackAddress(server.Port());

    CNetClient client;
    ASSERT_TRUE(client.Connect(key.first, static_cast<uint16_t>(std::stoi(key.second))));
    client.Close();
    server.Wait();
    EXPECT_EQ(server.Connections(), 1u);
    EXPECT_EQ(addressCache[key].address, LoopbackAddress(server.Port()).address)
        << "a cache hit leaves the cache unchanged";
}

TEST_F(NetClientTest, StaleCachedAddressIsReplacedByAFreshResolution) {
    CScriptedServer server({Hold()});
    const AddressCacheKey key("127.0.0.1", std::to_string(server.Port()));
    const CClosedPort closed;
    addressCache[key] = LoopbackAddress(closed.Port());

    CNetClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    EXPECT_EQ(addressCache[key].address, LoopbackAddress(server.Port()).address);
    EXPECT_EQ(addressCache.size(), 1u);
}

TEST_F(NetClientTest, RefusedConnectionFailsAndCachesNothing) {
    const CClosedPort closed;
    ASSERT_NE(closed.Port(), 0);
    // The port stays taken while the object lives, so no other socket can
    // start listening there during the test.
    uint16_t taken = 0;
    EXPECT_EQ(platform::ListenLoopback(closed.Port(), taken), platform::kInvalidSocket);
    CNetClient client;
    EXPECT_FALSE(client.Connect("127.0.0.1", closed.Port()));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.failure, EHttpFailure::kConnectionRefused);
    EXPECT_TRUE(addressCache.empty());
}

TEST_F(NetClientTest, ConnectingAgainClosesThePreviousConnection) {
    CScriptedServer server({Hold(), Hold()});
    CNetClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    client.Close();
    EXPECT_FALSE(client.IsConnected());
    server.Wait();
    EXPECT_EQ(server.ClientClosed(), (std::vector<bool>{true, true}));
}

TEST_F(NetClientTest, StopNetworkingEmptiesTheCache) {
    addressCache[AddressCacheKey("127.0.0.1", "1")] = LoopbackAddress(1);
    StopNetworking();
    EXPECT_TRUE(addressCache.empty());
    // Winsock counts starts and stops; the fixture's stop is still to come.
    ASSERT_TRUE(StartNetworking());
}

TEST_F(NetClientTest, SendAllOfNothingSendsNothing) {
    CNetClient client;  // not even connected: nothing may be attempted
    int32_t length = 0;
    EXPECT_TRUE(client.SendAll("x", length));
    EXPECT_EQ(length, 0);
    length = -5;
    EXPECT_TRUE(client.SendAll("x", length));
    EXPECT_EQ(length, 0);
}

TEST_F(NetClientTest, SendAllToAClosedPeerFailsWithoutKillingTheProcess) {
    // The peer closes at once; writing on must report an error (EPIPE or a
    // reset) rather than raise SIGPIPE, which would end this test program.
    CScript closeAtOnce;
    closeAtOnce.readRequest = false;
    closeAtOnce.closeAfter = true;
    CScriptedServer server({closeAtOnce});
    CNetClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    server.Wait();

    const std::string block(1 << 20, 'x');
    bool failed = false;
    for (int i = 0; i < 64 && !failed; ++i) {
        int32_t length = static_cast<int32_t>(block.size());
        failed = !client.SendAll(block.data(), length);
        if (failed) {
            EXPECT_LT(length, static_cast<int32_t>(block.size()));
            EXPECT_GE(length, 0);
        } else {
            EXPECT_EQ(length, static_cast<int32_t>(block.size()));
        }
    }
    EXPECT_TRUE(failed);
}

}  // namespace
