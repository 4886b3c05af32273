// Windows sockets work only between SocketsStartup and SocketsCleanup; out
// of that bracket every call fails cleanly, which is what a failed start-up
// leaves the program with.
#include <gtest/gtest.h>

#include "platform/socket.h"
#include "platform/testing/loopback_server.h"

namespace {

constexpr int kInternet = 2;  // AF_INET
constexpr int kStream = 1;    // SOCK_STREAM

TEST(WinsockStartupTest, SocketsWorkOnlyBetweenStartupAndCleanup) {
    uint16_t port = 0;
    EXPECT_EQ(platform::kInvalidSocket, platform::OpenSocket(kInternet, kStream, 0));
    EXPECT_EQ(platform::kInvalidSocket, platform::ListenLoopback(0, port));

    ASSERT_TRUE(platform::SocketsStartup());
    const platform::SocketHandle listener = platform::ListenLoopback(0, port);
    ASSERT_NE(platform::kInvalidSocket, listener);
    EXPECT_NE(0, port);
    platform::CloseSocket(listener);
    platform::SocketsCleanup();

    EXPECT_EQ(platform::kInvalidSocket, platform::OpenSocket(kInternet, kStream, 0));
}

}  // namespace
