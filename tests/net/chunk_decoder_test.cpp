// Chunked decoding: the all-or-nothing DecodeChunks on whole buffers, and the
// incremental decoder fed in every possible split, one byte at a time and in
// bulk, with zero bytes in the data.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "net/chunk_decoder.h"
#include "net/http_request.h"

namespace {

using namespace std::string_literals;

struct DecodeCase {
    const char* name;
    std::string buffer;
    bool needsMore;
    std::string decoded;  // the buffer afterwards when it decodes
    bool lastChunkSeen;
};

// Expected values follow the chunked coding of RFC 9112 section 7.1 and the
// all-or-nothing rule: a buffer that does not decode completely stays as is.
const DecodeCase kDecodeCases[] = {
    {"one chunk and the end", "5\r\nhello\r\n0\r\n\r\n", false, "hello", true},
    {"size line and three data bytes wait", "5\r\nhel", true, "", false},
    {"data without its line break decodes", "5\r\nhello", false, "hello", false},
    {"a leading line break is skipped", "\r\n0\r\n\r\n", false, "", true},
    {"a lone CR after the data waits", "5\r\nhello\r", true, "", false},
    {"chunk extension ignored", "a;name=value\r\n0123456789\r\n", false, "0123456789", false},
    {"upper-case hex", "A\r\n0123456789\r\n0\r\n\r\n", false, "0123456789", true},
    {"0x prefix read like strtol", "0x3\r\nabc\r\n", false, "abc", false},
    {"zero line alone ends the body", "0\r\n", false, "", true},
    {"trailer fields are dropped", "3\r\nabc\r\n0\r\nX-T: 1\r\n\r\n", false, "abc", true},
    {"no hex digits reads as 0", "zz\r\nabc\r\n", false, "", true},
    {"empty buffer waits", "", true, "", false},
    {"no line break yet waits", "5", true, "", false},
    {"negative size never fits", "-5\r\nhello\r\n", true, "", false},
    {"saturated size waits", "fffffffffff\r\nabc", true, "", false},
    {"several chunks", "2\r\nab\r\n3\r\ncde\r\n1\r\nf\r\n", false, "abcdef", false},
    {"complete chunk then a partial one waits", "2\r\nab\r\n3\r\ncd", true, "", false},
    {"zero bytes are data", "4\r\n\0a\0b\r\n2\r\n\0\0\r\n0\r\n\r\n"s, false, "\0a\0b\0\0"s, true},
    {"zero byte in a size line ends its digits", "2\0x\r\nab\r\n0\r\n"s, false, "ab", true},
};

TEST(DecodeChunksTest, DecodesAllOrNothing) {
    for (const DecodeCase& c : kDecodeCases) {
        std::string buffer = c.buffer;
        bool lastChunkSeen = false;
        EXPECT_EQ(CHTTPRequest::DecodeChunks(buffer, lastChunkSeen), c.needsMore) << c.name;
        EXPECT_EQ(buffer, c.needsMore ? c.buffer : c.decoded) << c.name;
        EXPECT_EQ(lastChunkSeen, c.lastChunkSeen) << c.name;
    }
}

TEST(ChunkSizeTest, ReadsLikeStrtolBase16Within32Bits) {
    const struct {
        std::string text;
        int32_t value;
    } kCases[] = {
        {"1f", 31},
        {"1F", 31},
        {" \t+10", 16},
        {"-a", -10},
        {"0x1A", 26},
        {"0X1a", 26},
        {"0xg", 0},
        {"", 0},
        {"x", 0},
        {"7fffffff", INT32_MAX},
        {"80000000", INT32_MAX},
        {"-80000000", INT32_MIN},
        {"-ffffffffff", INT32_MIN},
        {"\r\n5", 5},
        {"4;ext", 4},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ParseChunkSize(c.text.data(), c.text.size()), c.value) << c.text;
    }
}

// Feeds `text` in pieces of the given sizes (the last piece takes the rest)
// and collects what is delivered.
struct FeedResult {
    std::string delivered;
    bool lastChunkSeen = false;
    bool pending = false;
};

FeedResult FeedInPieces(const std::string& text, size_t pieceSize) {
    CChunkDecoder decoder;
    FeedResult result;
    for (size_t at = 0; at < text.size() && !result.lastChunkSeen; at += pieceSize) {
        std::string out;
        const size_t size = std::min(pieceSize, text.size() - at);
        if (!decoder.Feed(text.data() + at, size, out, result.lastChunkSeen)) {
            result.delivered += out;
        }
    }
    result.pending = decoder.HasPending();
    return result;
}

TEST(ChunkDecoderTest, EverySplitDeliversTheSameBody) {
    // A body with zero bytes, CR and LF inside the data, an extension, and a
    // trailer; every two-piece split and every piece size must agree.
    const std::string message = "3\r\n\0\r\n\r\n1a;x=y\r\n"s + std::string(26, '\0') +
                                "\r\nB\r\n\n\r\n\r\r\r\n\r\n\r\n\r\n"s + "0\r\nTrailer: t\r\n\r\n";
    const std::string body = "\0\r\n"s + std::string(26, '\0') + "\n\r\n\r\r\r\n\r\n\r\n"s;
    for (size_t cut = 0; cut <= message.size(); ++cut) {
        CChunkDecoder decoder;
        std::string delivered, out;
        bool last = false;
        if (!decoder.Feed(message.data(), cut, out, last)) {
            delivered += out;
        }
        if (!last && !decoder.Feed(message.data() + cut, message.size() - cut, out, last)) {
            delivered += out;
        }
        EXPECT_EQ(delivered, body) << "cut at " << cut;
        EXPECT_TRUE(last) << "cut at " << cut;
        EXPECT_FALSE(decoder.HasPending()) << "cut at " << cut;
    }
    for (size_t piece = 1; piece <= message.size(); ++piece) {
        const FeedResult result = FeedInPieces(message, piece);
        EXPECT_EQ(result.delivered, body) << "pieces of " << piece;
        EXPECT_TRUE(result.lastChunkSeen) << "pieces of " << piece;
    }
}

TEST(ChunkDecoderTest, DeliversOnlyWhenEverythingHeldDecodes) {
    CChunkDecoder decoder;
    std::string out = "untouched";
    bool last = false;
    // A complete chunk followed by half a size line: nothing yet.
    EXPECT_TRUE(decoder.Feed("5\r\nhello\r\n1", 11, out, last));
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(decoder.PendingText(), "5\r\nhello\r\n1");
    // The rest of that chunk: both are delivered together.
    EXPECT_FALSE(decoder.Feed("\r\n!\r\n", 5, out, last));
    EXPECT_EQ(out, "hello!");
    EXPECT_FALSE(last);
    EXPECT_FALSE(decoder.HasPending());
    // A fresh start after a delivery: a line break left over from the
    // previous chunk, then the end.
    EXPECT_FALSE(decoder.Feed("0\r\n\r\n", 5, out, last));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(last);
}

TEST(ChunkDecoderTest, ManySmallChunksNeedNoRecursionAndNoRescanning) {
    // Two million one-byte chunks in one buffer would exhaust the stack with
    // one call level per chunk; fed in network-sized pieces, a decoder that
    // rescanned the held text each time would take minutes here.
    const size_t kChunks = 2'000'000;
    std::string message;
    message.reserve(kChunks * 6 + 5);
    std::string body;
    for (size_t i = 0; i < kChunks; ++i) {
        const char byte = static_cast<char>(i % 251);
        message += "1\r\n";
        message += byte;
        message += "\r\n";
        body += byte;
    }
    message += "0\r\n\r\n";

    std::string whole = message;
    bool last = false;
    ASSERT_FALSE(CHTTPRequest::DecodeChunks(whole, last));
    EXPECT_TRUE(last);
    EXPECT_EQ(whole, body);

    // 1023-byte pieces end inside a chunk until the very end (6 does not
    // divide 1023), so everything is held and delivered at once.
    const auto start = std::chrono::steady_clock::now();
    const FeedResult result = FeedInPieces(message, 1023);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result.delivered, body);
    EXPECT_TRUE(result.lastChunkSeen);
    EXPECT_LT(seconds, 20.0) << "decoding must stay linear in the body size";
}

}  // namespace
