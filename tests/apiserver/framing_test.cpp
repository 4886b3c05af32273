// How the real server reads where a request body ends: only a single final
// "chunked" or a Content-Length, never both; chunk lines and trailers within
// their bound. A refused head ends the connection, so that no bytes after it
// are ever served as a request of their own (request smuggling).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/apiserver/hostile_client.h"
#include "tests/apiserver/server_fixture.h"
#include "tests/support/slow_build.h"

namespace {

// The server's bound on a chunk line, as its README states it.
constexpr size_t kChunkLineLimit = 4 * 1024;
constexpr int kClosedWithinMs = ScaledMs(20000);

// The status lines in the bytes a connection received; a second one may
// follow the first answer's body directly.
size_t StatusLines(const std::string& received) {
    size_t count = 0;
    for (size_t at = received.find("HTTP/1.1 "); at != std::string::npos;
         at = received.find("HTTP/1.1 ", at + 1)) {
        ++count;
    }
    return count;
}

class ApiServerFraming : public ApiServerFixture {
  protected:
    static void SetUpTestSuite() { UseSmallSanitizerQuarantine(); }

    // A report's POST head with these framing lines and without
    // "Connection: close" unless given.
    std::string ReportHead(const std::string& version, const std::string& lines) const {
        return "POST /api/glStats HTTP/" + version +
               "\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "Authorization: " +
               Credentials() + "\r\n" + lines + "\r\n";
    }
    std::string ReportForm(const std::string& renderer) const {
        return Signed("glStats", ReportDocument(renderer)).Form();
    }
};

TEST_F(ApiServerFraming, OnlyASingleFinalChunkedFramesABody) {
    struct Case {
        const char* why;
        const char* version;
        std::string lines;  // the framing header lines
        bool read;          // the body is read as chunked; otherwise 400
    };
    const Case cases[] = {
        {"chunked", "1.1", "Transfer-Encoding: chunked\r\n", true},
        {"Chunked", "1.1", "Transfer-Encoding: Chunked\r\n", true},
        {"CHUNKED among spaces", "1.1", "Transfer-Encoding: \t CHUNKED \r\n", true},
        {"chunked, identity", "1.1", "Transfer-Encoding: chunked, identity\r\n", false},
        {"gzip", "1.1", "Transfer-Encoding: gzip\r\n", false},
        {"identity", "1.1", "Transfer-Encoding: identity\r\n", false},
        {"gzip, chunked (no coding is decoded)", "1.1", "Transfer-Encoding: gzip, chunked\r\n",
         false},
        {"chunked, chunked", "1.1", "Transfer-Encoding: chunked, chunked\r\n", false},
        {"gzip then chunked in two fields", "1.1",
         "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", false},
        {"chunked with Content-Length", "1.1",
         "Transfer-Encoding: chunked\r\nContent-Length: 0\r\n", false},
        {"Content-Length with chunked", "1.1",
         "Content-Length: 0\r\nTransfer-Encoding: chunked\r\n", false},
        {"gzip with Content-Length", "1.1", "Transfer-Encoding: gzip\r\nContent-Length: 0\r\n",
         false},
        {"chunked in HTTP/1.0", "1.0", "Transfer-Encoding: chunked\r\nConnection: keep-alive\r\n",
         false},
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        std::string renderer = "framing " + std::to_string(++caseNumber);
        size_t storedBefore = server.Reports().size();
        CRawConnection connection(server.Port());
        ASSERT_TRUE(connection.Ok());
        if (c.read) {
            connection.Send(ReportHead(c.version, c.lines + "Connection: close\r\n") +
                            Chunk(ReportForm(renderer)) + "0\r\n\r\n");
        } else {
            // Right after the head, a complete signed report of its own: a
            // server that took the head for one without a body would serve
            // it as the next request on the kept-alive connection.
            connection.Send(ReportHead(c.version, c.lines) + RawRequest("POST", "/api/glStats",
                                                                        ReportForm(renderer),
                                                                        Credentials()));
        }
        ASSERT_TRUE(connection.WaitClosed(kClosedWithinMs)) << c.why;
        EXPECT_EQ(StatusLines(connection.received), 1u) << c.why << "\n" << connection.received;
        CRawResponse answer = ParseRawResponse(connection.received);
        EXPECT_EQ(answer.status, c.read ? 200 : 400) << c.why << "\n" << answer.body;
        EXPECT_EQ(server.Reports().size(), storedBefore + (c.read ? 1 : 0)) << c.why;
    }
}

TEST_F(ApiServerFraming, ChunkLinesAndTrailersAreBounded) {
    struct Case {
        const char* why;
        std::string body;  // after a chunked head
        int status;
    };
    const std::string within(kChunkLineLimit - 100, 'e');
    const std::string beyond(2 * kChunkLineLimit, 'e');
    std::string extended = ReportForm("extended");
    std::ostringstream size;
    size << std::hex << extended.size();
    const Case cases[] = {
        {"an extension within the bound",
         size.str() + ";note=" + within + "\r\n" + extended + "\r\n0\r\n\r\n", 200},
        {"trailer fields within the bound",
         Chunk(ReportForm("trailed")) + "0\r\nX-Note: " + within + "\r\n\r\n", 200},
        {"an extension past the bound, unfinished", "1;note=" + beyond, 400},
        {"trailer fields past the bound, unfinished",
         Chunk(ReportForm("trailed too long")) + "0\r\nX-Note: " + beyond, 400},
    };
    for (const Case& c : cases) {
        CRawResponse answer =
            RawExchange(server.Port(), ChunkedRequest("/api/glStats", Credentials()) + c.body);
        ASSERT_TRUE(answer.ok) << c.why;
        EXPECT_EQ(answer.status, c.status) << c.why << "\n" << answer.body;
    }
    EXPECT_EQ(server.Reports().size(), 2u);
}

TEST_F(ApiServerFraming, AnEndlessChunkExtensionCostsNoMemory) {
    constexpr size_t kPiece = 64 * 1024;
    constexpr size_t kPieces = 256;  // 16 MiB, four thousand times the bound
    // Far below what holding the extension would take, beside what the
    // sanitizer build's quarantine of freed buffers and its threads' own
    // memory may hold (under 16 MiB in all, so that holding it still fails).
    constexpr long kMaxGrowthKiB = 4 * 1024 + kSanitizerQuarantineKiB + kSanitizerThreadCachesKiB;
    static_assert(kMaxGrowthKiB < static_cast<long>(kPiece * kPieces / 1024));
    CRawConnection connection(server.Port());
    ASSERT_TRUE(connection.Ok());
    ASSERT_TRUE(connection.Send(ChunkedRequest("/api/glStats", Credentials()) + "1;note="));
    long before = ServerStatusKiB(server, "VmRSS");
    ASSERT_GT(before, 0);
    const std::string piece(kPiece, 'e');
    bool open = true;
    for (size_t i = 0; i < kPieces && open; ++i) {
        open = connection.Send(piece);
    }
    long after = ServerStatusKiB(server, "VmRSS");
    EXPECT_LT(after - before, kMaxGrowthKiB) << before << " KiB before, " << after << " after";
    EXPECT_TRUE(!open || connection.WaitClosed(kClosedWithinMs));
    CRawResponse served = RawExchange(
        server.Port(), RawRequest("GET", "/api/?timeCheck=" + std::to_string(LocalNow()), ""));
    EXPECT_EQ(served.status, 200);
}

}  // namespace
