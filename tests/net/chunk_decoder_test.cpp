// Chunked decoding: the all-or-nothing DecodeChunks on whole buffers, and the
// incremental decoder fed in every possible split, one byte at a time and in
// bulk, with zero bytes in the data.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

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

// The decoding rules applied directly: the whole buffer decodes from the
// start each time, recursively, all or nothing. Slow, and plain enough to
// check by reading; the incremental decoder must deliver exactly what this
// delivers for every way of cutting the same text into pieces.
bool ReferenceDecode(std::string& buffer, bool& lastChunkSeen) {
    size_t lineBreak = buffer.find("\r\n");
    if (lineBreak == 0) {
        lineBreak = buffer.find("\r\n", 2);
    }
    if (lineBreak == std::string::npos) {
        return true;
    }
    const int32_t size = ParseChunkSize(buffer.data(), lineBreak);
    if (size == 0) {
        buffer.clear();
        lastChunkSeen = true;
        return false;
    }
    const size_t dataStart = lineBreak + 2;
    if (size < 0 || buffer.size() - dataStart < static_cast<size_t>(size)) {
        return true;
    }
    std::string data = buffer.substr(dataStart, static_cast<size_t>(size));
    std::string rest = buffer.substr(dataStart + static_cast<size_t>(size));
    if (rest.compare(0, 2, "\r\n") == 0) {
        rest.erase(0, 2);
    }
    if (!rest.empty()) {
        if (ReferenceDecode(rest, lastChunkSeen)) {
            return true;
        }
        data += rest;
    }
    buffer = data;
    return false;
}

struct Delivery {
    std::vector<std::string> pieces;  // what each feed delivered, "" when nothing
    bool lastChunkSeen = false;
    std::string pending;  // left undecoded at the end
};

Delivery ReferenceDeliveries(const std::vector<std::string>& feeds) {
    Delivery result;
    std::string pending;
    for (const std::string& feed : feeds) {
        if (result.lastChunkSeen) {
            break;
        }
        std::string text = pending + feed;
        if (ReferenceDecode(text, result.lastChunkSeen)) {
            pending = text;
            result.pieces.push_back("");
        } else {
            pending.clear();
            result.pieces.push_back(text);
        }
    }
    result.pending = pending;
    return result;
}

Delivery DecoderDeliveries(const std::vector<std::string>& feeds) {
    Delivery result;
    CChunkDecoder decoder;
    for (const std::string& feed : feeds) {
        if (result.lastChunkSeen) {
            break;
        }
        std::string out;
        result.pieces.push_back(
            decoder.Feed(feed.data(), feed.size(), out, result.lastChunkSeen) ? "" : out);
    }
    result.pending = decoder.PendingText();
    return result;
}

// The line break after a chunk's data arriving apart from the data: the
// chunk is delivered as soon as the line feed is there, and a blank line
// after it is read as part of the next size line, not as the end.
TEST(ChunkDecoderTest, LineBreakAfterTheDataInALaterPiece) {
    CChunkDecoder decoder;
    std::string out;
    bool last = false;
    EXPECT_TRUE(decoder.Feed("5\r\nhello\r", 9, out, last));
    EXPECT_FALSE(decoder.Feed("\n", 1, out, last));
    EXPECT_EQ(out, "hello");
    EXPECT_FALSE(last);

    const std::vector<std::string> feeds = {"5\r\nhello\r", "\n\r\n3\r\nabc\r\n0\r\n\r\n"};
    const Delivery delivered = DecoderDeliveries(feeds);
    EXPECT_EQ(delivered.pieces, (std::vector<std::string>{"", "helloabc"}));
    EXPECT_TRUE(delivered.lastChunkSeen);
}

// Random texts, well-formed, cut off and malformed, fed in random pieces:
// every feed delivers what the rules deliver for the same pieces.
TEST(ChunkDecoderTest, AgreesWithTheRulesForRandomTextsAndPieces) {
    std::mt19937 rng(4401);
    const char* const tokens[] = {"0",    "1", "2", "3", "5", "a",  "F",   "\r",   "\n",
                                  "\r\n", "x", ";", "-", " ", "0x", "abc", "hello"};
    const char dataBytes[] = {'a', 'b', '\r', '\n', '0', '\0'};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        if (round % 3 == 0) {
            for (int n = static_cast<int>(rng() % 20); n > 0; --n) {
                text += tokens[rng() % (sizeof tokens / sizeof tokens[0])];
            }
        } else {
            for (int chunk = static_cast<int>(rng() % 4); chunk > 0; --chunk) {
                const int size = 1 + static_cast<int>(rng() % 6);
                text += "0123456"[size];
                text += rng() % 4 == 0 ? ";e=1\r\n" : "\r\n";
                for (int i = 0; i < size; ++i) {
                    text += dataBytes[rng() % sizeof dataBytes];
                }
                text += rng() % 5 ? "\r\n" : rng() % 2 ? "\r\n\r\n" : "";
            }
            if (rng() % 2) {
                text += rng() % 2 ? "0\r\n\r\n" : "0\r\n";
            }
            if (round % 3 == 2) {
                text.resize(rng() % (text.size() + 1));  // cut off anywhere
            }
        }
        std::vector<std::string> feeds;
        for (size_t at = 0; at < text.size();) {
            const size_t length = 1 + rng() % 5;
            feeds.push_back(text.substr(at, length));
            at += length;
        }
        const Delivery expected = ReferenceDeliveries(feeds);
        const Delivery actual = DecoderDeliveries(feeds);
        ASSERT_EQ(actual.pieces, expected.pieces) << "round " << round;
        ASSERT_EQ(actual.lastChunkSeen, expected.lastChunkSeen) << "round " << round;
        ASSERT_EQ(actual.pending, expected.pending) << "round " << round;
    }
}

}  // namespace
