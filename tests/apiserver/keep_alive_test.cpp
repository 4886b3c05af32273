// The real server's idle time for kept-alive connections: a connection that
// stays silent after an answer is closed once the idle time is over, long
// before the head deadline; a request begun within the idle time has the
// whole head deadline to be complete, as the first one had.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/apiserver/server_fixture.h"
#include "tests/support/slow_build.h"

namespace {

constexpr int kIdleSeconds = 3;
// The server's head deadline, far above the idle time.
constexpr int kHeadDeadlineSeconds = 10;
// Requests the server answers on one connection.
constexpr int kRequestsPerConnection = 100;
// Bounds a hung server only.
constexpr int kAnswerWithinMs = ScaledMs(20000);
const std::string kRequest = kKeptOpenRequest;
const std::string kAnswered = kKeptOpenAnswer;

CReferenceServerOptions ShortIdle() {
    CReferenceServerOptions options;
    options.keepAliveSeconds = kIdleSeconds;
    return options;
}

class ApiServerKeepAlive : public ApiServerFixture {
  protected:
    ApiServerKeepAlive() : ApiServerFixture(ShortIdle()) {}

    bool Served(CRawConnection& connection) const {
        return ServedKeepingOpen(connection, kAnswerWithinMs);
    }
};

TEST_F(ApiServerKeepAlive, ClosesAConnectionIdleBeyondTheIdleTime) {
    CRawConnection connection(server.Port());
    // The server's idle time begins after its answer, so after this.
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(Served(connection));
    connection.received.clear();
    ASSERT_TRUE(connection.WaitClosed(kAnswerWithinMs));
    EXPECT_EQ(connection.received, "") << "an idle connection is closed without an answer";
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::seconds(kIdleSeconds));

    // Silent for far longer than the idle time but still within the head
    // deadline: the request finds the connection closed.
    CRawConnection late(server.Port());
    ASSERT_TRUE(Served(late));
    std::this_thread::sleep_for(std::chrono::seconds(kHeadDeadlineSeconds - 1));
    late.received.clear();
    late.Send(kRequest);
    EXPECT_TRUE(late.WaitClosed(kAnswerWithinMs));
    EXPECT_EQ(late.received.find(kAnswered), std::string::npos);
    static_assert(kIdleSeconds + 3 < kHeadDeadlineSeconds - 1);
}

TEST_F(ApiServerKeepAlive, ARequestBegunWithinTheIdleTimeHasTheHeadDeadline) {
    CRawConnection connection(server.Port());
    ASSERT_TRUE(Served(connection));
    connection.received.clear();
    // The first bytes at once, the rest after the idle time is over.
    ASSERT_TRUE(connection.Send(kRequest.substr(0, 4)));
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds + 1));
    ASSERT_TRUE(connection.Send(kRequest.substr(4)));
    EXPECT_TRUE(connection.WaitReceived(kAnswered, kAnswerWithinMs));
    // Pipelined requests are answered one after the other, the last
    // closing the connection.
    connection.received.clear();
    const std::string last = "GET /last HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ASSERT_TRUE(connection.Send(kRequest + kRequest + last));
    ASSERT_TRUE(connection.WaitClosed(kAnswerWithinMs));
    size_t answers = 0;
    for (size_t at = connection.received.find(kAnswered); at != std::string::npos;
         at = connection.received.find(kAnswered, at + 1)) {
        ++answers;
    }
    EXPECT_EQ(answers, 3u) << connection.received;
}

// The last request a connection may carry is answered with the connection's
// end, said in its answer, never with a keep-alive answer and then a close.
TEST_F(ApiServerKeepAlive, TheLastAnswerOfAConnectionSaysItIsTheLast) {
    CRawConnection connection(server.Port());
    for (int request = 1; request < kRequestsPerConnection; ++request) {
        ASSERT_TRUE(Served(connection)) << request;
        ASSERT_EQ(connection.received.find("Connection: close"), std::string::npos) << request;
    }
    connection.received.clear();
    ASSERT_TRUE(connection.Send(kRequest));
    ASSERT_TRUE(connection.WaitClosed(kAnswerWithinMs));
    EXPECT_NE(connection.received.find(kAnswered), std::string::npos);
    EXPECT_NE(connection.received.find("Connection: close"), std::string::npos)
        << connection.received;
}

}  // namespace
