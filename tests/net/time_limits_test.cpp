// Every wait of an exchange is bounded: servers that accept and never answer,
// stall after the head or inside a chunk, or never accept at all end the
// exchange within its limit (plus a generous margin for a loaded machine)
// with the reason; a slow but steady server is not cut off.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "net/http_request.h"
#include "tests/net/capture.h"
#include "tests/support/closed_port.h"
#include "tests/support/scripted_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kShortLimitMs = 300;
// Far above any scheduling delay, far below "waits forever".
constexpr auto kMargin = std::chrono::seconds(4);

CTimeLimits ShortLimits() {
    CTimeLimits limits;
    limits.connectMs = kShortLimitMs;
    limits.idleMs = kShortLimitMs;
    return limits;
}

struct StallCase {
    const char* name;
    std::vector<std::string> packets;  // then the server holds the connection open
    int32_t status;
    std::string body;
};

const StallCase kStallCases[] = {
    {"accepts and never answers", {}, 0, ""},
    {"stalls inside the head", {"HTTP/1.1 200 OK\r\nContent-Le"}, 0, ""},
    {"sends the head and stalls", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"}, 200, ""},
    {"stalls inside a chunk",
     {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n8\r\nwor"},
     200,
     "hellowor"},
    {"stalls in a body read until close", {"HTTP/1.1 200 OK\r\n\r\nsome"}, 200, "some"},
};

TEST(TimeLimitTest, AStalledServerEndsTheExchangeWithNoAnswer) {
    for (const StallCase& c : kStallCases) {
        SCOPED_TRACE(c.name);
        CScript script;
        script.packets = c.packets;
        CScriptedServer server({script});
        CHTTPRequest request;
        request.limits = ShortLimits();
        const auto start = Clock::now();
        const CCaptured log = CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
        const auto elapsed = Clock::now() - start;
        EXPECT_GE(elapsed, std::chrono::milliseconds(kShortLimitMs));
        EXPECT_LT(elapsed, std::chrono::milliseconds(kShortLimitMs) + kMargin);
        EXPECT_EQ(request.failure, EHttpFailure::kNoAnswer);
        EXPECT_EQ(request.status, c.status);
        EXPECT_FALSE(request.finished);
        EXPECT_EQ(request.BodyText(), c.body);
        EXPECT_NE(log.err.find("Failed: no answer in time\n"), std::string::npos);
        request.client.Close();
        server.Wait();
    }
}

TEST(TimeLimitTest, ASlowButSteadyServerIsNotCutOff) {
    // Each packet comes well within the idle limit, the whole answer takes
    // longer than the limit.
    CScript script;
    script.packets = {"HTTP/1.1 200 OK\r\n", "Content-Length: 6\r\n", "\r\n", "sl", "ow", "ly"};
    script.gapMs = 200;
    CScriptedServer server({script});
    CHTTPRequest request;
    request.limits.idleMs = 800;
    CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
    EXPECT_EQ(request.failure, EHttpFailure::kNone);
    EXPECT_EQ(request.status, 200);
    EXPECT_TRUE(request.finished);
    EXPECT_EQ(request.BodyText(), "slowly");
    request.client.Close();
    server.Wait();
}

TEST(TimeLimitTest, StreamingReadsAreBoundedToo) {
    CScript script;
    script.packets = {"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n", std::string(2000, 'x'),
                      std::string(2000, 'y')};
    CScriptedServer server({script});
    CHTTPRequest request;
    request.limits = ShortLimits();
    request.pieceSize = 1500;
    CaptureDiagnostics([&] {
        request.Execute(server.Url(), "");
        while (request.ReadPiece() > 0) {
        }
    });
    EXPECT_EQ(request.failure, EHttpFailure::kNoAnswer);
    EXPECT_FALSE(request.finished);
    EXPECT_EQ(request.BodyText(), std::string(2000, 'x') + std::string(2000, 'y'));
    request.client.Close();
    server.Wait();
}

// A listener whose backlog is full and which never accepts: the system
// drops further connection attempts, so connecting waits without an answer.
class CFullListener {
  public:
    CFullListener() {
        listener = platform::ListenLoopback(0, port, 0);
        CTimeLimits quick;
        quick.connectMs = 200;
        for (int i = 0; i < 16; ++i) {
            fillers.emplace_back(new CNetClient);
            fillers.back()->limits = quick;
            if (!fillers.back()->Connect("127.0.0.1", port)) {
                full = fillers.back()->failure == EHttpFailure::kConnectTimedOut;
                break;
            }
        }
    }
    ~CFullListener() { platform::CloseSocket(listener); }

    uint16_t port = 0;
    bool full = false;

  private:
    platform::SocketHandle listener;
    std::vector<std::unique_ptr<CNetClient>> fillers;
};

TEST(TimeLimitTest, AServerThatNeverAcceptsTimesOutConnecting) {
    CFullListener blackhole;
    ASSERT_TRUE(blackhole.full) << "the system kept accepting connections into the backlog";
    CHTTPRequest request;
    request.limits = ShortLimits();
    const auto start = Clock::now();
    const CCaptured log = CaptureDiagnostics(
        [&] { request.Execute("http://127.0.0.1:" + std::to_string(blackhole.port) + "/", ""); });
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(request.failure, EHttpFailure::kConnectTimedOut);
    EXPECT_EQ(request.status, 0);
    EXPECT_GE(elapsed, std::chrono::milliseconds(kShortLimitMs));
    EXPECT_LT(elapsed, std::chrono::milliseconds(kShortLimitMs) + kMargin);
    EXPECT_NE(log.err.find("Failed: timed out connecting\n"), std::string::npos);
}

TEST(TimeLimitTest, FailureReasonsOfConnecting) {
    const CClosedPort closed;
    CHTTPRequest request;
    CaptureDiagnostics([&] { request.Execute(closed.Url(), ""); });
    EXPECT_EQ(request.failure, EHttpFailure::kConnectionRefused);
    CaptureDiagnostics([&] { request.Execute("http://no-such-host.invalid/", ""); });
    EXPECT_EQ(request.failure, EHttpFailure::kNameNotResolved);
    CaptureDiagnostics([&] { request.Execute("http://127.0.0.1:99999/", ""); });
    EXPECT_EQ(request.failure, EHttpFailure::kBadUrl);
}

}  // namespace
