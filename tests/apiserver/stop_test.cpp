// The real server's stop on SIGTERM: no new connection, idle ones closed,
// the requests in flight answered within the grace period, and no report
// stored without its answer.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/apiserver/server_fixture.h"
#include "tests/support/slow_build.h"
#include "tests/support/wait_until.h"

namespace {

constexpr int kStartMs = ScaledMs(30000);
// Bounds a hang only.
constexpr int kWaitMs = ScaledMs(20000);
// The server's default grace period.
constexpr int kDefaultGraceSeconds = 10;
// A grace period far longer than any wait of these tests: a server that
// waits for it instead of ending is killed, and the test fails.
constexpr int kLongGraceSeconds = 3600;
const char kEndAnswered[] = "stopped: every request in flight answered";

// A request as RawRequest builds it, but keeping the connection open.
std::string KeepAlive(std::string request) {
    const std::string close = "Connection: close\r\n";
    return request.erase(request.find(close), close.size());
}

// The renderer a stored document names.
std::string RendererOf(const std::string& document) {
    const std::string label = "\"glRenderer\":\"";
    const size_t start = document.find(label) + label.size();
    return document.substr(start, document.find('"', start) - start);
}

// A second server on the fixture's database, whose stop the test drives.
class ApiServerStop : public ApiServerFixture {
  protected:
    // Its port, or 0 when it did not start. A negative grace leaves the
    // server's default. Each server logs to a file of its own.
    int StartStoppable(int graceSeconds) {
        logPath = server.Folder() + "/stoppable" + std::to_string(++started) + ".log";
        std::vector<std::string> argv = {CReferenceServer::BinaryPath(),
                                         "serve",
                                         "--db",
                                         server.DatabasePath(),
                                         "--port",
                                         "0",
                                         "--hash-iterations",
                                         std::to_string(kTestHashIterations)};
        if (graceSeconds >= 0) {
            argv.push_back("--stop-grace-seconds");
            argv.push_back(std::to_string(graceSeconds));
        }
        std::string line;
        if (!stoppable.Start(argv, logPath) || !stoppable.ReadLine(line, kStartMs)) {
            return 0;
        }
        return std::atoi(line.c_str() + line.rfind(':') + 1);
    }
    std::string StoppableLog() const {
        std::ifstream file(logPath);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool WaitForLog(const std::string& text) const {
        return WaitUntil([&] { return StoppableLog().find(text) != std::string::npos; }, kWaitMs);
    }
    // The renderers of the stored reports whose renderer begins with `prefix`.
    std::vector<std::string> StoredRenderers(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const CReportRow& row : server.Reports()) {
            std::string renderer = RendererOf(row.document);
            if (renderer.compare(0, prefix.size(), prefix) == 0) {
                found.push_back(renderer);
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string SignedReport(const std::string& renderer) const {
        return Signed("glStats", ReportDocument(renderer)).Form();
    }
    // Sends the head of a report of `body` on `connection` and, once the
    // server has read it (its 100 Continue says so), half the body.
    bool StartSlowReport(CRawConnection& connection, const std::string& body) const {
        const std::string head =
            "POST /api/glStats HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + Credentials() +
            "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\nExpect: 100-continue\r\n\r\n";
        if (!connection.Send(head) || !connection.WaitReceived("\r\n\r\n", kWaitMs) ||
            connection.received.compare(0, 12, "HTTP/1.1 100") != 0) {
            return false;
        }
        connection.received.clear();
        return connection.Send(body.substr(0, body.size() / 2));
    }

    CChildProcess stoppable;
    int started = 0;
    std::string logPath;
};

// Clients send reports one after the other, each naming itself and its
// count in the renderer, while the server gets SIGTERM: every 200 a client
// received stands for exactly one stored report, and no report is stored
// whose 200 was not received.
TEST_F(ApiServerStop, AnswersEveryStoredReportWhenStoppedUnderLoad) {
    const int port = StartStoppable(-1);
    ASSERT_GT(port, 0);
    constexpr int kClients = 16;
    constexpr int kAnswersBeforeTheStop = kClients * 4;
    std::vector<std::vector<std::string>> answered(kClients);
    std::atomic<int> answers{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // Until the server is gone: refused or cut.
            for (int r = 0;; ++r) {
                const std::string renderer = "load " + std::to_string(c) + "/" + std::to_string(r);
                CRawResponse answer = RawExchange(
                    port,
                    RawRequest("POST", "/api/glStats", SignedReport(renderer), Credentials()));
                if (!answer.ok) {
                    break;
                }
                if (answer.status == 200) {
                    answered[c].push_back(renderer);
                    ++answers;
                }
            }
        });
    }
    EXPECT_TRUE(WaitUntil([&] { return answers >= kAnswersBeforeTheStop; }, kWaitMs));
    const int status = stoppable.Stop(kDefaultGraceSeconds * 1000 + kWaitMs);
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(status, 0);
    EXPECT_NE(StoppableLog().find(kEndAnswered), std::string::npos) << StoppableLog();

    std::vector<std::string> all;
    for (const std::vector<std::string>& mine : answered) {
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_GE(all.size(), static_cast<size_t>(kAnswersBeforeTheStop));
    EXPECT_EQ(StoredRenderers("load "), all);
}

// At the stop, a report whose body is still coming is answered once it is
// complete, while a keep-alive connection with no request is closed at once
// (the server does not wait for it) and new connections are refused.
TEST_F(ApiServerStop, AnswersASlowRequestAndClosesIdleConnections) {
    const int port = StartStoppable(kLongGraceSeconds);
    ASSERT_GT(port, 0);
    CRawConnection idle(port);
    ASSERT_TRUE(idle.Send(
        KeepAlive(RawRequest("GET", "/api/?timeCheck=" + std::to_string(LocalNow()), ""))));
    ASSERT_TRUE(idle.WaitReceived("\r\n\r\n", kWaitMs));
    const std::string body = SignedReport("slow");
    CRawConnection slow(port);
    ASSERT_TRUE(StartSlowReport(slow, body));

    int status = -1;
    std::thread stopper([&] { status = stoppable.Stop(kWaitMs); });
    EXPECT_TRUE(WaitForLog("stopping: "));
    CRawConnection late(port);
    EXPECT_FALSE(late.Ok()) << "a connection made after the stop began";
    EXPECT_TRUE(idle.WaitClosed(kWaitMs));
    EXPECT_EQ(ParseRawResponse(idle.received).status, 200) << "only the first answer";
    EXPECT_TRUE(slow.Send(body.substr(body.size() / 2)));
    EXPECT_TRUE(slow.WaitClosed(kWaitMs));
    stopper.join();

    CRawResponse answer = ParseRawResponse(slow.received);
    EXPECT_EQ(answer.status, 200) << slow.received;
    EXPECT_EQ(HeaderValue(answer, "Connection"), "close");
    EXPECT_EQ(status, 0);
    EXPECT_NE(StoppableLog().find(kEndAnswered), std::string::npos) << StoppableLog();
    EXPECT_EQ(StoredRenderers("slow"), std::vector<std::string>{"slow"});
}

// A request that is not complete when the grace period ends, or when a
// second signal comes, is cut unanswered and unstored; the server still
// ends with status 0.
TEST_F(ApiServerStop, CutsWhatIsLeftAfterTheGraceOrOnASecondSignal) {
    struct Case {
        const char* why;
        int graceSeconds;
        bool secondSignal;
        int exitWithinMs;
        const char* end;
    };
    const Case cases[] = {
        {"grace over", 1, false, 1000 + kWaitMs,
         "stopped after the grace period; connections cut: 1"},
        {"second signal", kLongGraceSeconds, true, kWaitMs,
         "stopped at once on a second stop signal; connections cut: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const int port = StartStoppable(c.graceSeconds);
        ASSERT_GT(port, 0);
        const std::string body = SignedReport(std::string("cut ") + c.why);
        CRawConnection slow(port);
        ASSERT_TRUE(StartSlowReport(slow, body));
        ASSERT_TRUE(stoppable.Signal(SIGTERM));
        EXPECT_TRUE(WaitForLog("stopping: 1 requests in flight"));
        if (c.secondSignal) {
            EXPECT_TRUE(stoppable.Signal(SIGTERM));
        }
        int status = -1;
        EXPECT_TRUE(stoppable.Wait(c.exitWithinMs, status));
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(slow.WaitClosed(kWaitMs));
        EXPECT_EQ(slow.received, "");
        EXPECT_NE(StoppableLog().find(c.end), std::string::npos) << StoppableLog();
        stoppable.Stop(0);
    }
    EXPECT_EQ(StoredRenderers("cut "), std::vector<std::string>{});
}

}  // namespace
