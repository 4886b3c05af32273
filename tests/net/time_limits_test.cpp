// Every wait of an exchange is bounded: servers that accept and never answer,
// stall after the head or inside a chunk, or never accept at all end the
// exchange within its limit (plus a generous margin for a loaded machine)
// with the reason; a slow but steady server is not cut off by the idle limit,
// though the exchange as a whole ends at its total limit; a raised cancel
// signal ends any wait at once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/http_request.h"
#include "platform/testing/loopback_server.h"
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

TEST(TimeLimitTest, ATricklingServerEndsAtTheTotalLimit) {
    // A byte every 100 ms never lets the idle limit run out; the body would
    // take 30 s.
    CScript script;
    script.packets = {"HTTP/1.1 200 OK\r\nContent-Length: 300\r\n\r\n"};
    for (int i = 0; i < 300; ++i) {
        script.packets.push_back("x");
    }
    script.gapMs = 100;
    CScriptedServer server({script});
    CHTTPRequest request;
    request.limits.idleMs = 5000;
    request.limits.totalMs = 1500;
    const auto start = Clock::now();
    const CCaptured log = CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(request.limits.totalMs));
    EXPECT_LT(elapsed, std::chrono::milliseconds(request.limits.totalMs) + kMargin);
    EXPECT_EQ(request.failure, EHttpFailure::kOutOfTime);
    EXPECT_EQ(request.status, 200);
    EXPECT_FALSE(request.finished);
    EXPECT_NE(log.err.find("Failed: no complete answer within the time limit\n"),
              std::string::npos);
    request.client.Close();
    server.Wait();
}

TEST(TimeLimitTest, ADeadlineSharedByTheCallerBoundsEveryRequestUnderIt) {
    // Two requests under one deadline: the second has only what the first
    // left, although its own total limit is long.
    CScript silent;
    CScriptedServer first({silent});
    CScriptedServer second({silent});
    const CDeadline shared = CDeadline::In(1200);
    const auto start = Clock::now();
    std::vector<EHttpFailure> failures;
    for (CScriptedServer* server : {&first, &second}) {
        CHTTPRequest request;
        request.limits.idleMs = 800;
        request.deadline = shared;
        CaptureDiagnostics([&] { request.Execute(server->Url(), ""); });
        failures.push_back(request.failure);
        request.client.Close();
    }
    const auto elapsed = Clock::now() - start;
    // The first wait (800 ms) ends before the deadline or at it; the
    // second has less than 800 ms left, so the deadline ends it.
    EXPECT_NE(failures[0], EHttpFailure::kNone);
    EXPECT_EQ(failures[1], EHttpFailure::kOutOfTime);
    EXPECT_GE(elapsed, std::chrono::milliseconds(1200));
    EXPECT_LT(elapsed, std::chrono::milliseconds(1200) + kMargin);
    first.Wait();
    second.Wait();
}

// Raises the signal after `delayMs` on a thread of its own.
class CLateCancel {
  public:
    CLateCancel(platform::CancelSignal& signal, int delayMs)
        : thread([&signal, delayMs] {
              std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
              signal.Raise();
          }) {}
    ~CLateCancel() { thread.join(); }

  private:
    std::thread thread;
};

TEST(CancelTest, ACancelEndsAnyWaitAtOnce) {
    // The idle and total limits are far beyond the test's own margin: only
    // the cancel can end these exchanges in time.
    for (const StallCase& c : kStallCases) {
        SCOPED_TRACE(c.name);
        CScript script;
        script.packets = c.packets;
        CScriptedServer server({script});
        platform::CancelSignal cancel;
        CHTTPRequest request;
        request.limits.idleMs = 120 * 1000;
        request.limits.totalMs = 120 * 1000;
        request.cancel = &cancel;
        const auto start = Clock::now();
        {
            const CLateCancel late(cancel, 300);
            CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
        }
        EXPECT_LT(Clock::now() - start, kMargin);
        EXPECT_EQ(request.failure, EHttpFailure::kCancelled);
        EXPECT_FALSE(request.finished);
        request.client.Close();
        server.Wait();
    }
}

TEST(CancelTest, ARaisedSignalSendsNothingUntilCleared) {
    CScriptedServer server({CScript(HttpResponse(200, "fine"))});
    platform::CancelSignal cancel;
    cancel.Raise();
    CHTTPRequest request;
    request.cancel = &cancel;
    CaptureDiagnostics([&] { request.Execute(server.Url(), "secret body"); });
    EXPECT_EQ(request.failure, EHttpFailure::kCancelled);
    EXPECT_EQ(request.status, 0);
    cancel.Clear();
    CaptureDiagnostics([&] { request.Execute(server.Url(), "second body"); });
    EXPECT_EQ(request.failure, EHttpFailure::kNone);
    EXPECT_EQ(request.BodyText(), "fine");
    request.client.Close();
    server.Wait();
    const std::vector<CRecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u) << "the cancelled exchange never connected";
    EXPECT_EQ(requests[0].body, "second body");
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

TEST(CancelTest, ACancelEndsAWaitForAConnection) {
    CFullListener blackhole;
    ASSERT_TRUE(blackhole.full) << "the system kept accepting connections into the backlog";
    platform::CancelSignal cancel;
    CHTTPRequest request;
    request.limits.connectMs = 120 * 1000;
    request.cancel = &cancel;
    const auto start = Clock::now();
    {
        const CLateCancel late(cancel, 300);
        CaptureDiagnostics([&] {
            request.Execute("http://127.0.0.1:" + std::to_string(blackhole.port) + "/", "");
        });
    }
    EXPECT_LT(Clock::now() - start, kMargin);
    EXPECT_EQ(request.failure, EHttpFailure::kCancelled);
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
