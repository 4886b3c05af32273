// The real server under hostile or heavy traffic on loopback: bodies beyond
// the limit in either framing, header floods, slow senders, idle
// connections, password guessing and many clients at once. Each case is
// bounded in count and time; none depends on how fast this machine is.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "tests/apiserver/hostile_client.h"
#include "tests/apiserver/server_fixture.h"
#include "tests/support/slow_build.h"

namespace {

using Clock = std::chrono::steady_clock;

// The server's limits as its README states them.
constexpr size_t kBodyLimit = 4 * 1024 * 1024;
constexpr int kHeadDeadlineSeconds = 10;
// Far above the server's own use (a few MiB) plus one body at the limit per
// connection of the test, far below what unbounded reading would take.
constexpr long kMaxServerPeakKiB = 128 * 1024;
// A connection without a request head is dropped at the deadline; the
// margin beyond it only covers a slow build on a busy machine.
constexpr int kDroppedWithinMs = kHeadDeadlineSeconds * 1000 + ScaledMs(20000);
constexpr int kConnectTimeoutMs = ScaledMs(10000);

class ApiServerAbuse : public ApiServerFixture {
  protected:
    static void SetUpTestSuite() { UseSmallSanitizerQuarantine(); }

    // A normal client is still served.
    bool TimeCheckAnswers() const {
        CRawResponse answer = RawExchange(
            server.Port(), RawRequest("GET", "/api/?timeCheck=" + std::to_string(LocalNow()), ""));
        return answer.ok && answer.status == 200;
    }
};

TEST_F(ApiServerAbuse, ChunkedBodiesAreLimitedLikeOthers) {
    // A small signed report in chunks is stored like any other.
    std::string form = Signed("glStats", ReportDocument("chunked")).Form();
    CRawResponse small = RawExchange(server.Port(), ChunkedRequest("/api/glStats", Credentials()) +
                                                        Chunk(form.substr(0, 100)) +
                                                        Chunk(form.substr(100)) + "0\r\n\r\n");
    ASSERT_TRUE(small.ok);
    EXPECT_EQ(small.status, 200) << small.body;

    // A validly signed report just over the limit, in 64 KiB chunks.
    std::string big = Signed("glStats", ReportDocument("big", std::string(kBodyLimit, 'x'))).Form();
    std::string request = ChunkedRequest("/api/glStats", Credentials());
    for (size_t at = 0; at < big.size(); at += 65536) {
        request += Chunk(big.substr(at, 65536));
    }
    CRawResponse refused = RawExchange(server.Port(), request + "0\r\n\r\n");
    ASSERT_TRUE(refused.ok);
    EXPECT_EQ(refused.status, 413);
    ASSERT_EQ(server.Reports().size(), 1u);

    // Unsigned endless chunked bodies on several connections at once: each
    // is cut at the limit, so the server's memory stays small.
    constexpr int kConnections = 4;
    constexpr size_t kChunk = 1024 * 1024;
    constexpr int kChunksEach = 64;  // 64 MiB each, sixteen times the limit
    std::vector<std::thread> senders;
    std::atomic<int> cut{0};
    const std::string chunk = Chunk(std::string(kChunk, 'y'));
    for (int i = 0; i < kConnections; ++i) {
        senders.emplace_back([&] {
            CRawConnection connection(server.Port());
            bool open = connection.Send(ChunkedRequest("/api/glStats", ""));
            for (int c = 0; c < kChunksEach && open; ++c) {
                open = connection.Send(chunk);
            }
            if (!open || connection.WaitClosed(kConnectTimeoutMs)) {
                ++cut;
            }
        });
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    EXPECT_EQ(cut.load(), kConnections);
    long peak = ServerStatusKiB(server, "VmHWM");
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak, kMaxServerPeakKiB);
    EXPECT_TRUE(TimeCheckAnswers());
    EXPECT_EQ(server.Reports().size(), 1u);
}

TEST_F(ApiServerAbuse, ABodyIsAwaitedOnlyAfterContinue) {
    // curl and other clients ask before sending a large body; the body
    // comes after the server's 100 and is handled like any other.
    std::string form = Signed("glStats", ReportDocument("asked first")).Form();
    CRawConnection connection(server.Port());
    ASSERT_TRUE(connection.Send(
        "POST /api/glStats HTTP/1.1\r\nHost: x\r\nConnection: close\r\nExpect: 100-continue\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nAuthorization: " +
        Credentials() + "\r\nContent-Length: " + std::to_string(form.size()) + "\r\n\r\n"));
    // Waits (bounded) for the interim answer before sending the body.
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
    while (connection.received.find("\r\n\r\n") == std::string::npos && Clock::now() < end) {
        connection.WaitClosed(100);
    }
    EXPECT_EQ(connection.received.rfind("HTTP/1.1 100 Continue\r\n", 0), 0u) << connection.received;
    ASSERT_TRUE(connection.Send(form));
    ASSERT_TRUE(connection.WaitClosed(kConnectTimeoutMs));
    EXPECT_NE(connection.received.find("HTTP/1.1 200 OK\r\n"), std::string::npos)
        << connection.received;
    EXPECT_EQ(server.Reports().size(), 1u);
}

TEST_F(ApiServerAbuse, HeaderFloodsAreRefused) {
    struct Case {
        const char* why;
        std::string extraHeaders;
    };
    const Case cases[] = {
        {"65 short fields",
         [] {
             std::string lines;
             for (int i = 0; i < 65; ++i) {
                 lines += "X-F" + std::to_string(i) + ": 1\r\n";
             }
             return lines;
         }()},
        {"one field of 20 KiB", "X-Big: " + std::string(20 * 1024, 'a') + "\r\n"},
    };
    for (const Case& c : cases) {
        CRawResponse answer =
            RawExchange(server.Port(),
                        "GET /api/?timeCheck=1 HTTP/1.1\r\nHost: x\r\n" + c.extraHeaders + "\r\n");
        ASSERT_TRUE(answer.ok) << c.why;
        EXPECT_EQ(answer.status, 431) << c.why;
    }
    // 300,000 header lines: the server stops reading at the limit, answers
    // and closes, its memory untouched.
    CRawConnection flood(server.Port());
    ASSERT_TRUE(flood.Ok());
    flood.Send("GET /api/?timeCheck=1 HTTP/1.1\r\nHost: x\r\n");
    std::string lines;
    for (int i = 0; i < 1000; ++i) {
        lines += "X-Flood: 1\r\n";
    }
    bool open = true;
    for (int block = 0; block < 300 && open; ++block) {
        open = flood.Send(lines);
    }
    EXPECT_TRUE(!open || flood.WaitClosed(kConnectTimeoutMs));
    EXPECT_LT(ServerStatusKiB(server, "VmHWM"), kMaxServerPeakKiB);
    EXPECT_TRUE(TimeCheckAnswers());
}

TEST_F(ApiServerAbuse, SlowAndIdleClientsHoldNoWorker) {
    // Far more idle connections than the server has threads, and slow
    // senders that trickle a head byte by byte: normal clients are served
    // all along, and the slow senders are dropped at the head deadline
    // although they keep sending.
    constexpr int kIdle = 100;
    constexpr int kSlow = 8;
    std::vector<std::unique_ptr<CRawConnection>> idle;
    for (int i = 0; i < kIdle; ++i) {
        // From several addresses, each within the cap per address.
        idle.push_back(std::make_unique<CRawConnection>(server.Port(),
                                                        "127.0.2." + std::to_string(1 + i % 8)));
        ASSERT_TRUE(idle.back()->Ok());
    }
    const std::string head =
        "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(200, 'p') +
        "\r\n\r\n";
    std::atomic<int> dropped{0};
    std::atomic<bool> served{false};
    std::vector<std::thread> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.emplace_back([&] {
            CRawConnection connection(server.Port());
            // One byte, then up to half a second waiting for the close; the
            // whole head would take over 100 s this way.
            for (char byte : head) {
                if (!connection.Send(std::string(1, byte)) || connection.WaitClosed(500)) {
                    ++dropped;
                    return;
                }
            }
        });
    }
    // Served while every slow sender and idle connection is still open.
    served = TimeCheckAnswers();
    EXPECT_TRUE(served.load());
    CSignedCall call = Signed("glStats", ReportDocument("beside slow senders"));
    EXPECT_EQ(
        RawExchange(server.Port(), RawRequest("POST", "/api/glStats", call.Form(), Credentials()))
            .status,
        200);
    for (std::thread& thread : slow) {
        thread.join();
    }
    EXPECT_EQ(dropped.load(), kSlow);
    // The idle ones are dropped at the same deadline.
    for (auto& connection : idle) {
        EXPECT_TRUE(connection->WaitClosed(kDroppedWithinMs));
    }
}

TEST_F(ApiServerAbuse, GuessingIsThrottledWhileTheSignedInUserGoesOn) {
    const std::string form = Signed("login", "{}").Form();
    // The real user signs in once; the password is verified and remembered.
    ASSERT_EQ(
        RawExchange(server.Port(), RawRequest("POST", "/api/login", form, Credentials())).status,
        200);
    // A guesser at another address tries passwords for the same account
    // until it is told to wait. The free failures are answered 401; how
    // many guesses follow before the first 429 depends only on how the
    // growing waits compare with this machine's hash time, so it is bounded
    // loosely.
    int failures = 0;
    CRawResponse answer;
    Clock::duration lastTook{};
    for (int guess = 0; guess < 12; ++guess) {
        Clock::time_point sent = Clock::now();
        answer = RawExchange(server.Port(),
                             RawRequest("POST", "/api/login", form,
                                        BasicAuth(server.User(), "guess" + std::to_string(guess))),
                             "127.0.0.2");
        lastTook = Clock::now() - sent;
        if (answer.status != 401) {
            break;
        }
        ++failures;
    }
    EXPECT_EQ(answer.status, 429) << answer.body;
    EXPECT_GE(failures, 5);
    int retryAfter = std::atoi(HeaderValue(answer, "Retry-After").c_str());
    EXPECT_GE(retryAfter, 1);
    EXPECT_LE(retryAfter, 300);
    // The refusal is held back a second (the shortest wait), so a guesser
    // that waits for each answer cannot hammer. Only a lower bound: a slow
    // machine makes it longer, never shorter.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(lastTook).count(), 1000);
    // The signed-in user's calls need no password check, so the throttle
    // does not touch them: a report and another sign-in go through.
    CSignedCall report = Signed("glStats", ReportDocument("during guessing"));
    EXPECT_EQ(
        RawExchange(server.Port(), RawRequest("POST", "/api/glStats", report.Form(), Credentials()))
            .status,
        200);
    EXPECT_EQ(
        RawExchange(server.Port(), RawRequest("POST", "/api/login", form, Credentials())).status,
        200);
}

TEST_F(ApiServerAbuse, EveryAcknowledgedReportIsStoredOnce) {
    // Several client counts, one connection per report as the program does.
    // An answer is 200 (stored) or 503 with Retry-After (not stored); no
    // client waits without end.
    const int clientCounts[] = {1, 8, 32};
    constexpr int kReportsEach = 5;
    const std::string credentials = Credentials();
    ASSERT_EQ(RawExchange(server.Port(), RawRequest("POST", "/api/login",
                                                    Signed("login", "{}").Form(), credentials))
                  .status,
              200);
    std::set<std::string> acknowledged;
    std::set<int64_t> acknowledgedIds;
    std::mutex mutex;
    int busy = 0;
    int other = 0;
    for (int clients : clientCounts) {
        std::vector<std::thread> threads;
        for (int t = 0; t < clients; ++t) {
            threads.emplace_back([&, clients, t] {
                for (int r = 0; r < kReportsEach; ++r) {
                    std::string renderer = "load " + std::to_string(clients) + "/" +
                                           std::to_string(t) + "/" + std::to_string(r);
                    std::string document = ReportDocument(renderer, std::string(11 * 1024, 'e'));
                    CRawResponse answer = RawExchange(
                        server.Port(), RawRequest("POST", "/api/glStats",
                                                  Signed("glStats", document).Form(), credentials));
                    std::lock_guard<std::mutex> lock(mutex);
                    if (answer.status == 200) {
                        acknowledged.insert(document);
                        size_t at = answer.body.find("Report ");
                        acknowledgedIds.insert(std::atoll(answer.body.c_str() + at + 7));
                    } else if (answer.status == 503 &&
                               !HeaderValue(answer, "Retry-After").empty()) {
                        ++busy;
                    } else {
                        ++other;
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    EXPECT_EQ(other, 0);
    std::vector<CReportRow> rows = server.Reports();
    std::map<std::string, int> storedTimes;
    for (const CReportRow& row : rows) {
        ++storedTimes[row.document];
        EXPECT_EQ(acknowledgedIds.count(row.id), 1u) << "stored but not acknowledged: " << row.id;
    }
    EXPECT_EQ(rows.size(), acknowledged.size());
    for (const std::string& document : acknowledged) {
        EXPECT_EQ(storedTimes[document], 1);
    }
    EXPECT_EQ(acknowledged.size() + static_cast<size_t>(busy),
              static_cast<size_t>((1 + 8 + 32) * kReportsEach));
}

}  // namespace
