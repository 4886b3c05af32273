// OpenStream, ReadStream, StreamLength and CloseStream over a body of a few
// hundred KiB served by a scripted loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "api/hf_api.h"
#include "tests/support/scripted_server.h"
#include "tests/support/slow_build.h"

namespace {

const char kKey[] = "AppKey0123456789abcdefghijk";
const char kSecret[] = "Secret0123456789abcdefghijk";
constexpr size_t kBodySize = 300 * 1024;
constexpr uint32_t kPieceSize = 4096;
constexpr size_t kChunkSize = 8192;

// Bytes that are not text, zero bytes included, so no layer may treat the
// body as a C string.
std::string BigBody() {
    std::string body(kBodySize, '\0');
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>((i * 7 + i / 251) % 256);
    }
    return body;
}

std::string ChunkedResponse(const std::string& body) {
    std::ostringstream text;
    text << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < body.size(); at += kChunkSize) {
        std::string chunk = body.substr(at, kChunkSize);
        text << std::hex << chunk.size() << "\r\n" << chunk << "\r\n";
    }
    text << "0\r\n\r\n";
    return text.str();
}

class ApiStream : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ready());
        api.SetAppKey(kKey, kSecret);
        api.SetBaseUrl(server.Url("/api/"));
        api.CheckTime();  // request 0: the clock check
    }

    std::string body = BigBody();
    // Requests for "chunked" get the chunked form, every other the body with
    // its length.
    CScriptedServer server{[this](const CRecordedRequest& request, size_t) -> CScript {
        if (request.Target().rfind("/api/?timeCheck=", 0) == 0) {
            return HttpResponse(200, "0");
        }
        if (request.Target().rfind("/api/chunked?", 0) == 0) {
            return ChunkedResponse(body);
        }
        if (request.Target().rfind("/api/huge?", 0) == 0) {
            // More than 32-bit counts reach; the connection stays open.
            return "HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\n" + body.substr(0, 1000);
        }
        if (request.Target().rfind("/api/cut?", 0) == 0) {
            // A third of the body, then the server closes.
            CScript cut(HttpResponse(200, body).substr(0, kBodySize / 3));
            cut.closeAfter = true;
            return cut;
        }
        return HttpResponse(200, body);
    }};
    CHFApi api;
};

TEST_F(ApiStream, DeliversTheWholeBodyInPieces) {
    struct Case {
        const char* method;
        int32_t length;  // what StreamLength reports
    };
    const Case cases[] = {{"blob", static_cast<int32_t>(kBodySize)}, {"chunked", -1}};
    for (const Case& c : cases) {
        std::ostringstream sink;
        int32_t status = 0;
        int32_t first = api.OpenStream(c.method, "a b", status, &sink, kPieceSize);
        EXPECT_EQ(status, 200) << c.method;
        EXPECT_GE(first, static_cast<int32_t>(kPieceSize)) << c.method;
        EXPECT_LT(first, static_cast<int32_t>(kBodySize)) << "the body is left open";
        EXPECT_TRUE(api.StreamOpen());
        EXPECT_EQ(api.StreamLength(), c.length) << c.method;
        int reads = 0;
        int32_t n;
        while ((n = api.ReadStream()) > 0) {
            EXPECT_LE(n, static_cast<int32_t>(kPieceSize));
            ++reads;
            ASSERT_LT(reads, 10000) << "the stream never ends";
        }
        EXPECT_EQ(n, 0) << c.method;
        EXPECT_GT(reads, 10) << c.method;
        EXPECT_EQ(api.ReadStream(), 0) << "a complete body stays complete";
        EXPECT_TRUE(sink.str() == body) << c.method << ": " << sink.str().size() << " bytes";
        api.CloseStream();
        EXPECT_FALSE(api.StreamOpen());
        EXPECT_EQ(api.StreamLength(), 0);
        EXPECT_EQ(api.ReadStream(), 0);
    }
}

TEST_F(ApiStream, ACutStreamReadsAsMinusOneOnceThenZero) {
    std::ostringstream sink;
    int32_t status = 0;
    api.OpenStream("cut", "", status, &sink, kPieceSize);
    EXPECT_EQ(status, 200);
    int cuts = 0;
    int reads = 0;
    int32_t n;
    // A caller that reads until 0 ends.
    while ((n = api.ReadStream()) != 0) {
        cuts += n < 0 ? 1 : 0;
        ASSERT_LT(++reads, 10000) << "the stream never ends";
    }
    EXPECT_EQ(cuts, 1);
    EXPECT_EQ(api.LastFailure(), EHttpFailure::kConnectionLost);
    EXPECT_EQ(api.ReadStream(), 0);
    EXPECT_EQ(api.LastFailure(), EHttpFailure::kConnectionLost) << "the reason stays readable";
    EXPECT_TRUE(api.StreamOpen());
    const std::string delivered = sink.str();
    EXPECT_LT(delivered.size(), body.size());
    EXPECT_TRUE(delivered == body.substr(0, delivered.size())) << "only body bytes";
}

// Refused as soon as the head is read: nothing reaches the sink, and the
// rest of the body (which the server never sends) is not waited for.
TEST_F(ApiStream, ABodyLongerThan32BitsCountIsRefusedBeforeAByteIsDelivered) {
    CTimeLimits limits;
    limits.idleMs = ScaledMs(60 * 1000);
    api.SetTimeLimits(limits);
    std::ostringstream sink;
    int32_t status = -1;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(api.OpenStream("huge", "", status, &sink, kPieceSize), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::milliseconds(ScaledMs(30000)))
        << "the idle limit was waited for";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(api.LastFailure(), EHttpFailure::kResponseTooLarge);
    EXPECT_EQ(sink.str(), "");
    EXPECT_FALSE(api.StreamOpen());
    EXPECT_EQ(api.ReadStream(), 0);
    // The clock check's connection and the refused one, closed by the
    // client while the server still held it open.
    EXPECT_TRUE(server.WaitForClosed(2, 5000));
}

TEST_F(ApiStream, RequestIsASignedGet) {
    api.SetCredentials("tester", "pw");
    std::ostringstream sink;
    int32_t status = 0;
    api.OpenStream("blob", "a b", status, &sink, kPieceSize);
    api.CloseStream();
    std::vector<CRecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const CRecordedRequest& request = requests[1];
    EXPECT_EQ(request.Method(), "GET");
    EXPECT_EQ(
        request.Target().rfind(std::string("/api/blob?key=") + kKey + "&data=a%20b&timestamp=", 0),
        0u)
        << request.Target();
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_TRUE(request.HasHeader("Authorization"));
    EXPECT_TRUE(request.body.empty());
}

TEST_F(ApiStream, OpeningAgainOrDestroyingClosesTheStream) {
    std::ostringstream first;
    std::ostringstream second;
    int32_t status = 0;
    api.OpenStream("blob", "", status, &first, kPieceSize);
    // The second open closes the first connection before it connects.
    api.OpenStream("blob", "", status, &second, kPieceSize);
    EXPECT_TRUE(server.WaitForClosed(2, 5000)) << "the clock check and the first stream";
    while (api.ReadStream() > 0) {
    }
    EXPECT_TRUE(second.str() == body);
    EXPECT_LT(first.str().size(), body.size()) << "the first stream was dropped, not drained";
    api.CloseStream();
    EXPECT_TRUE(server.WaitForClosed(3, 5000));
    {
        CHFApi other;
        other.SetAppKey(kKey, kSecret);
        other.SetBaseUrl(server.Url("/api/"));
        other.CheckTime();
        std::ostringstream sink;
        other.OpenStream("blob", "", status, &sink, kPieceSize);
        EXPECT_EQ(status, 200);
    }
    // The other object's check, and its stream closed by its destructor.
    EXPECT_TRUE(server.WaitForClosed(5, 5000));
}

}  // namespace
