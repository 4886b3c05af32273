// Streaming mode: Execute hands back control once `pieceSize` body bytes have
// arrived, and ReadPiece delivers the rest piece by piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/http_request.h"
#include "tests/net/capture.h"
#include "tests/support/scripted_server.h"

namespace {

// Body bytes with zero bytes and every other value in them.
std::string BinaryBody(size_t size) {
    std::string body(size, '\0');
    // 31 is odd, so i * 31 % 256 runs through all 256 values: i = 1 gives 31, i = 8 gives 248, i =
    // 9 gives 279 % 256 = 23. The zero at each multiple of 7 stretches the repeat to 7 * 256 =
    // 1792 bytes, so a lost, doubled or shifted piece shows up in a comparison with the body.
    for (size_t i = 0; i < size; ++i) {
        body[i] = static_cast<char>(i % 7 == 0 ? 0 : i * 31 % 256);
    }
    return body;
}

// The body split into packets of `packetSize` bytes after the header packet.
std::vector<std::string> Packets(const std::string& head, const std::string& body,
                                 size_t packetSize) {
    // The head travels as a packet of its own, so an empty body still yields one packet.
    std::vector<std::string> packets = {head};
    // substr clamps the last packet to what is left. `packetSize` must not be 0, or `at` would
    // never advance.
    for (size_t at = 0; at < body.size(); at += packetSize) {
        packets.push_back(body.substr(at, packetSize));
    }
    return packets;
}

// Encodes the body in the chunked transfer coding. With 10000 bytes and a chunk size of 300 that
// makes 33 chunks of 300 ("12c") and a last one of 100 ("64").
std::string Chunked(const std::string& body, size_t chunkSize) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (size_t at = 0; at < body.size(); at += chunkSize) {
        const size_t size = std::min(chunkSize, body.size() - at);
        std::string hex;
        // Digits come out lowest first, so each goes in front: 300 gives c, then 2, then 1, which
        // reads "12c". `size` is at least 1 inside the outer loop, so the size line is never
        // blank.
        for (size_t v = size; v > 0; v /= 16) {
            hex.insert(hex.begin(), kHex[v % 16]);
        }
        text += hex + "\r\n" + body.substr(at, size) + "\r\n";
    }
    // The zero-size chunk that ends the body is exactly 5 bytes long; the malformed-chunk case
    // below relies on that to cut it off again.
    return text + "0\r\n\r\n";
}

TEST(StreamingTest, HandsOutAContentLengthBodyInPieces) {
    const std::string body = BinaryBody(10000);
    CScript script;
    script.packets = Packets("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n", body, 1000);
    CScriptedServer server({script});
    {
        // The request lives in an inner scope so that it is destroyed before server.Wait(); the
        // test expects the server to have seen the client close by then.
        CHTTPRequest request;
        request.pieceSize = 4096;
        CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
        EXPECT_EQ(request.status, 200);
        EXPECT_FALSE(request.finished);
        EXPECT_GE(request.received, 4096);
        // Execute may overshoot the piece, but by less than one read: with kReadSize at 1023,
        // `received` lies between 4096 and 5118.
        EXPECT_LT(request.received, 4096 + kReadSize);
        EXPECT_EQ(request.BodyText(), body.substr(0, static_cast<size_t>(request.received)));

        int pieces = 0;
        // The cap of 100 turns a ReadPiece that never finishes into a failed check instead of an
        // endless loop.
        while (!request.finished && pieces < 100) {
            // Each call made before `finished` must deliver something, so the call that takes the
            // last bytes has to set `finished` itself.
            EXPECT_GT(request.ReadPiece(), 0);
            ++pieces;
        }
        EXPECT_TRUE(request.finished);
        EXPECT_EQ(request.received, 10000);
        EXPECT_EQ(request.BodyText(), body);
        EXPECT_EQ(request.ReadPiece(), 0) << "nothing is read once finished";
    }
    server.Wait();
    // The last piece asked for no more than the body: had it asked for a
    // whole piece, it would still be waiting on the open connection.
    EXPECT_EQ(server.ClientClosed(), std::vector<bool>{true});
}

TEST(StreamingTest, HandsOutAChunkedBodyInPieces) {
    const std::string body = BinaryBody(10000);
    CScript script;
    // A full chunk takes 3 + 2 + 300 + 2 = 307 bytes with its framing, so the first 700-byte body
    // packet ends 81 bytes into the third chunk's data. The decoder has to carry its place in a
    // chunk over from one read to the next.
    script.packets =
        Packets("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", Chunked(body, 300), 700);
    CScriptedServer server({script});
    {
        CHTTPRequest request;
        request.pieceSize = 4096;
        CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
        EXPECT_FALSE(request.finished);
        int pieces = 0;
        // No length is announced here, so only the zero-size chunk can end the body, and it must
        // be noticed by a call that still returns a positive count.
        while (!request.finished && pieces < 100) {
            EXPECT_GT(request.ReadPiece(), 0);
            ++pieces;
        }
        EXPECT_TRUE(request.finished);
        EXPECT_EQ(request.BodyText(), body);
    }
    server.Wait();
    EXPECT_EQ(server.ClientClosed(), std::vector<bool>{true});
}

TEST(StreamingTest, BodyCompleteWithinTheFirstPieceIsFinished) {
    // The piece fills exactly as the body ends: there is nothing left for
    // ReadPiece, so Execute already reports the body finished.
    const std::string body = BinaryBody(2 * kReadSize);
    CScript script;
    // The literal 2046 must stay equal to 2 * kReadSize. If kReadSize changes, this header has to
    // change with it.
    script.packets = Packets("HTTP/1.1 200 OK\r\nContent-Length: 2046\r\n\r\n", body, kReadSize);
    CScriptedServer server({script});
    {
        CHTTPRequest request;
        request.pieceSize = 2 * kReadSize;
        CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
        EXPECT_TRUE(request.finished);
        EXPECT_EQ(request.BodyText(), body);
        EXPECT_EQ(request.ReadPiece(), 0);
    }
    server.Wait();
    EXPECT_EQ(server.ClientClosed(), std::vector<bool>{true});
}

TEST(StreamingTest, PeerClosingMidBodyIsACutInReadPiece) {
    const std::string body = BinaryBody(6000);
    CScript script;
    // The head promises 10000 bytes but only 6000 follow before the close, enough for Execute to
    // fill its first piece and leave the cut to ReadPiece.
    script.packets = Packets("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n", body, 1000);
    script.closeAfter = true;
    CScriptedServer server({script});
    CHTTPRequest request;
    request.pieceSize = 4096;
    CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
    // Starting at 1 lets the loop run at least once. It stops at the first count that is not
    // positive, whether or not the remaining bytes were handed out by an earlier call.
    int32_t count = 1;
    int reads = 0;
    while (count > 0 && reads < 100) {
        count = request.ReadPiece();
        ++reads;
    }
    EXPECT_FALSE(request.finished) << "6000 bytes of 10000 is not the whole body";
    EXPECT_EQ(count, -1) << "the last read saw the connection close early";
    EXPECT_EQ(request.failure, EHttpFailure::kConnectionLost);
    // Bytes that came before the cut stay available; the failure does not discard them.
    EXPECT_EQ(request.BodyText(), body);
    EXPECT_EQ(request.received, 6000);
    EXPECT_EQ(request.ReadPiece(), 0) << "the cut was reported once";
    EXPECT_EQ(request.failure, EHttpFailure::kConnectionLost) << "and its reason stays";
}

// However the body is cut, and whether Execute or ReadPiece meets the cut,
// ReadPiece says -1 once and 0 after that: a caller that reads until 0
// ends, and `failure` still says why.
TEST(StreamingTest, ACutBodyReadsAsMinusOneOnceThenZero) {
    const std::string body = BinaryBody(6000);
    const std::string lengthHead = "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n";
    const std::string chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::string chunks = Chunked(body, 300);
    // Dropping "0\r\n\r\n" leaves the body open, so the "zz" appended below stands where a chunk
    // size is expected. That row neither closes nor resets, so its failure can come only from the
    // data.
    chunks.resize(chunks.size() - 5);  // without the last chunk
    const struct {
        const char* name;
        std::vector<std::string> packets;
        bool closeAfter;
        bool resetAfter;
        EHttpFailure failure;
    } kCases[] = {
        {"closed inside the body", Packets(lengthHead, body, 1000), true, false,
         EHttpFailure::kConnectionLost},
        {"closed inside the first piece",
         {lengthHead, body.substr(0, 100)},
         true,
         false,
         EHttpFailure::kConnectionLost},
        {"reset inside the body", Packets(lengthHead, body, 1000), false, true,
         EHttpFailure::kConnectionLost},
        {"a malformed chunk size", Packets(chunkedHead, chunks + "zz\r\nmore\r\n", 700), false,
         false, EHttpFailure::kMalformedResponse},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CScript script;
        script.packets = c.packets;
        script.closeAfter = c.closeAfter;
        script.resetAfter = c.resetAfter;
        CScriptedServer server({script});
        {
            CHTTPRequest request;
            request.pieceSize = 4096;
            CaptureDiagnostics([&] {
                request.Execute(server.Url(), "");
                int cuts = 0;
                int reads = 0;
                int32_t count = 0;
                // Unlike the loop in the test above, this one goes on past -1 and stops only at 0.
                // ReadPiece is called before the cap is tested, so a reader that never returns 0
                // leaves `count` nonzero and fails the check below.
                while ((count = request.ReadPiece()) != 0 && reads < 100) {
                    cuts += count < 0 ? 1 : 0;
                    ++reads;
                }
                EXPECT_EQ(count, 0) << "reading until 0 ends";
                EXPECT_EQ(cuts, 1);
            });
            EXPECT_FALSE(request.finished);
            EXPECT_EQ(request.failure, c.failure);
            EXPECT_EQ(request.ReadPiece(), 0);
            EXPECT_EQ(request.failure, c.failure);
            const std::string delivered = request.BodyText();
            // Only a prefix is required, not a fixed length, because a reset can discard bytes
            // that had arrived but were not yet read.
            EXPECT_EQ(delivered, body.substr(0, delivered.size())) << "only body bytes";
        }
        server.Wait();
    }
}

}  // namespace
