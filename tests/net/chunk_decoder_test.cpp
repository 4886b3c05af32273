// Chunked decoding: the decoder fed whole buffers, and fed in every possible
// split, one byte at a time and in
// bulk, with zero bytes in the data, checked against a plain recursive
// decoder of the same rules.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "net/chunk_decoder.h"

namespace {

using namespace std::string_literals;

struct DecodeCase {
    const char* name;
    std::string buffer;
    bool unfinished;      // ends inside a chunk, or never decodes
    std::string decoded;  // what it decodes to otherwise
    bool lastChunkSeen;
};

// Expected values follow the chunked coding of RFC 9112 section 7.1.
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
    {"a size line without hex digits never decodes", "zz\r\nabc\r\n0\r\n\r\n", true, "", false},
    {"a blank first size line never decodes", "\r\n\r\nabc\r\n0\r\n\r\n", true, "", false},
    {"an extension without a size never decodes", ";x=1\r\nabc\r\n0\r\n\r\n", true, "", false},
    {"empty buffer waits", "", true, "", false},
    {"no line break yet waits", "5", true, "", false},
    {"negative size never decodes", "-5\r\nhello\r\n", true, "", false},
    {"size beyond 64 bits never decodes", "10000000000000000\r\nabc", true, "", false},
    {"several chunks", "2\r\nab\r\n3\r\ncde\r\n1\r\nf\r\n", false, "abcdef", false},
    {"complete chunk then a partial one waits", "2\r\nab\r\n3\r\ncd", true, "", false},
    {"zero bytes are data", "4\r\n\0a\0b\r\n2\r\n\0\0\r\n0\r\n\r\n"s, false, "\0a\0b\0\0"s, true},
    {"zero byte in a size line ends its digits", "2\0x\r\nab\r\n0\r\n"s, false, "ab", true},
};

TEST(ChunkDecoderTest, DecodesWholeBuffers) {
    for (const DecodeCase& c : kDecodeCases) {
        CChunkDecoder decoder;
        std::string out;
        decoder.Feed(c.buffer.data(), c.buffer.size(), out);
        const bool complete = decoder.Done() || decoder.AtChunkEnd();
        EXPECT_EQ(!complete, c.unfinished) << c.name;
        if (complete) {
            EXPECT_EQ(out, c.decoded) << c.name;
        }
        EXPECT_EQ(decoder.Done(), c.lastChunkSeen) << c.name;
    }
}

TEST(ChunkSizeTest, ReadsLikeStrtolBase16ButNeedsADigitAndRefusesWhatDoesNotFit) {
    const struct {
        std::string text;
        bool ok;
        int64_t value;
    } kCases[] = {
        {"1f", true, 31},
        {"1F", true, 31},
        {" \t+10", true, 16},
        {"0x1A", true, 26},
        {"0X1a", true, 26},
        {"0xg", true, 0},
        {"0x", true, 0},
        {"-0", true, 0},
        {"\r\n5", true, 5},
        {"4;ext", true, 4},
        {"80000000", true, 0x80000000LL},
        {"7fffffffffffffff", true, INT64_MAX},
        {"000000000000000000001", true, 1},
        {"8000000000000000", false, 0},
        {"fffffffffffffffff", false, 0},
        {"-a", false, 0},
        {"", false, 0},
        {"x", false, 0},
        {"zz", false, 0},
        {" \t", false, 0},
        {"\r\n", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {";ext", false, 0},
    };
    for (const auto& c : kCases) {
        int64_t value = -1;
        EXPECT_EQ(ParseChunkSize(c.text.data(), c.text.size(), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// What the decoder makes of a text: the data so far and where it stands.
enum class EOutcome { kNeedMore, kAtChunkEnd, kDone, kMalformed };

struct Decoded {
    std::string data;
    EOutcome outcome = EOutcome::kNeedMore;
    bool operator==(const Decoded& other) const {
        return data == other.data && outcome == other.outcome;
    }
};

std::ostream& operator<<(std::ostream& out, const Decoded& d) {
    return out << "{" << testing::PrintToString(d.data) << ", " << static_cast<int>(d.outcome)
               << "}";
}

// The decoding rules applied directly to a whole text: recursive, slow and
// plain enough to check by reading. Data of a chunk that has not fully
// arrived counts as decoded, as far as it goes.
EOutcome ReferenceDecode(const std::string& text, std::string& data) {
    size_t lineBreak = text.find("\r\n");
    if (lineBreak == 0) {
        lineBreak = text.find("\r\n", 2);
    }
    const size_t lineLength = lineBreak == std::string::npos ? text.size() : lineBreak + 2;
    if (lineLength > kMaxChunkSizeLine) {
        return EOutcome::kMalformed;
    }
    if (lineBreak == std::string::npos) {
        return EOutcome::kNeedMore;
    }
    int64_t size = 0;
    if (!ParseChunkSize(text.data(), lineBreak, size)) {
        return EOutcome::kMalformed;
    }
    if (size == 0) {
        return EOutcome::kDone;
    }
    const std::string rest = text.substr(lineBreak + 2);
    if (rest.size() < static_cast<uint64_t>(size)) {
        data += rest;
        return EOutcome::kNeedMore;
    }
    data += rest.substr(0, static_cast<size_t>(size));
    std::string next = rest.substr(static_cast<size_t>(size));
    if (next.compare(0, 2, "\r\n") == 0) {
        next.erase(0, 2);
    }
    if (next.empty()) {
        return EOutcome::kAtChunkEnd;
    }
    if (next == "\r") {
        return EOutcome::kNeedMore;  // the byte after it decides
    }
    return ReferenceDecode(next, data);
}

Decoded Reference(const std::string& text) {
    Decoded result;
    result.outcome = ReferenceDecode(text, result.data);
    return result;
}

// The incremental decoder fed `feeds` in order; one result per feed, with
// everything delivered so far.
std::vector<Decoded> Incremental(const std::vector<std::string>& feeds) {
    CChunkDecoder decoder;
    std::vector<Decoded> results;
    std::string delivered;
    for (const std::string& feed : feeds) {
        decoder.Feed(feed.data(), feed.size(), delivered);
        Decoded now;
        now.data = delivered;
        now.outcome = decoder.Done()         ? EOutcome::kDone
                      : decoder.Malformed()  ? EOutcome::kMalformed
                      : decoder.AtChunkEnd() ? EOutcome::kAtChunkEnd
                                             : EOutcome::kNeedMore;
        results.push_back(now);
    }
    return results;
}

// After every feed, the decoder has delivered what the rules decode from
// all text fed so far (for a finished body, up to its end).
void ExpectAgreement(const std::vector<std::string>& feeds, const std::string& what) {
    const std::vector<Decoded> actual = Incremental(feeds);
    std::string prefix;
    for (size_t i = 0; i < feeds.size(); ++i) {
        prefix += feeds[i];
        const Decoded expected = Reference(prefix);
        ASSERT_EQ(actual[i], expected)
            << what << ", feed " << i << " of " << testing::PrintToString(prefix);
        if (expected.outcome == EOutcome::kDone || expected.outcome == EOutcome::kMalformed) {
            return;  // nothing after this point is looked at
        }
    }
}

TEST(ChunkDecoderTest, EverySplitDeliversTheSameBody) {
    // A body with zero bytes, CR and LF inside the data, an extension, and a
    // trailer; every two-piece split and every piece size must agree.
    const std::string message = "3\r\n\0\r\n\r\n1a;x=y\r\n"s + std::string(26, '\0') +
                                "\r\nB\r\n\n\r\n\r\r\r\n\r\n\r\n\r\n"s + "0\r\nTrailer: t\r\n\r\n";
    const std::string body = "\0\r\n"s + std::string(26, '\0') + "\n\r\n\r\r\r\n\r\n\r\n"s;
    for (size_t cut = 0; cut <= message.size(); ++cut) {
        const std::vector<Decoded> results =
            Incremental({message.substr(0, cut), message.substr(cut)});
        EXPECT_EQ(results.back().data, body) << "cut at " << cut;
        EXPECT_EQ(results.back().outcome, EOutcome::kDone) << "cut at " << cut;
        ExpectAgreement({message.substr(0, cut), message.substr(cut)}, "cut");
    }
    for (size_t piece = 1; piece <= message.size(); ++piece) {
        std::vector<std::string> feeds;
        for (size_t at = 0; at < message.size(); at += piece) {
            feeds.push_back(message.substr(at, piece));
        }
        EXPECT_EQ(Incremental(feeds).back().data, body) << "pieces of " << piece;
    }
}

TEST(ChunkDecoderTest, DataIsDeliveredAsItArrives) {
    CChunkDecoder decoder;
    std::string out;
    EXPECT_EQ(decoder.Feed("5\r\nhel", 6, out), 6u);
    EXPECT_EQ(out, "hel");
    EXPECT_FALSE(decoder.AtChunkEnd());
    EXPECT_EQ(decoder.Feed("lo\r", 3, out), 3u);
    EXPECT_EQ(out, "hello");
    EXPECT_FALSE(decoder.AtChunkEnd()) << "a lone CR waits for the byte that decides";
    decoder.Feed("\n", 1, out);
    EXPECT_TRUE(decoder.AtChunkEnd());
    // Whatever follows the last chunk's line is not body.
    const std::string tail = "0\r\nX-Trailer: 1\r\n\r\nGARBAGE";
    decoder.Feed(tail.data(), tail.size(), out);
    EXPECT_TRUE(decoder.Done());
    EXPECT_EQ(out, "hello");
}

TEST(ChunkDecoderTest, SizeLinesWithoutDigitsOrThatDoNotFitAreMalformed) {
    // Each is malformed whole and fed a byte at a time, with only the data
    // of the chunks before the bad line delivered. A size line without a
    // digit must not read as the last chunk: that ended a body as complete
    // and dropped the rest.
    const struct {
        const char* name;
        std::string text;
        std::string data;
    } kCases[] = {
        {"a size beyond 64 bits", "1" + std::string(16, '0') + "\r\nabc", ""},
        {"a negative size", "-5\r\nhello", ""},
        {"an endless size line", std::string(kMaxChunkSizeLine + 1, '1'), ""},
        {"no hex digit", "zz\r\nabc\r\n0\r\n\r\n", ""},
        {"a blank first size line", "\r\n\r\nabc\r\n0\r\n\r\n", ""},
        {"an extension without a size", ";x=1\r\nabc\r\n0\r\n\r\n", ""},
        {"a sign without digits", "-\r\nabc\r\n0\r\n\r\n", ""},
        {"white space alone after a chunk", "3\r\nabc\r\n \t\r\nde\r\n0\r\n\r\n", "abc"},
        {"a blank line after a chunk", "3\r\nabc\r\n\r\n\r\nde\r\n0\r\n\r\n", "abc"},
    };
    for (const auto& c : kCases) {
        CChunkDecoder whole;
        std::string out;
        whole.Feed(c.text.data(), c.text.size(), out);
        EXPECT_TRUE(whole.Malformed()) << c.name;
        EXPECT_FALSE(whole.Done()) << c.name;
        EXPECT_EQ(out, c.data) << c.name << ": no raw framing reaches the body";

        CChunkDecoder bytewise;
        std::string pieces;
        for (char byte : c.text) {
            bytewise.Feed(&byte, 1, pieces);
        }
        EXPECT_TRUE(bytewise.Malformed()) << c.name << ", byte by byte";
        EXPECT_EQ(pieces, c.data) << c.name << ", byte by byte";
    }
    // The longest size line allowed still decodes.
    const std::string padded = std::string(kMaxChunkSizeLine - 3, '0') + "3\r\nabc";
    ExpectAgreement({padded}, "longest size line");
    EXPECT_EQ(Reference(padded).data, "abc");
}

TEST(ChunkDecoderTest, ManySmallChunksNeedNoRecursion) {
    // Two million one-byte chunks in one buffer would exhaust the stack with
    // one call level per chunk.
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

    CChunkDecoder decoder;
    std::string out;
    decoder.Feed(message.data(), message.size(), out);
    EXPECT_TRUE(decoder.Done());
    EXPECT_EQ(out, body);
}

// Random texts, well-formed, cut off and malformed, fed in random pieces:
// after every feed the decoder has delivered what the rules decode.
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
        ExpectAgreement(feeds, "round " + std::to_string(round));
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
