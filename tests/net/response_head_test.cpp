// The response head parser and the body framing decision, as pure functions:
// a table of heads, each also fed as every prefix of itself (every proper
// prefix is incomplete, however it is cut).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "net/response_head.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One well-formed head and what the parser must make of it. The fields are compared as an ordered
// list, so repeated names stay as separate entries in the order received: X-A and x-a give two
// "x-a" entries, not one merged value.
struct HeadCase {
    const char* name;
    std::string head;  // up to and including the blank line
    int32_t status;
    int minorVersion;
    std::string reason;
    Fields fields;
};

// Every head here must end with its blank line and contain no earlier one, or the size and prefix
// checks fail. When adding bytes as hex escapes, remember that an escape runs on for as long as
// hex digits follow: "\xa9t" ends before the t, but "\xa9a" would not compile to the two bytes it
// seems to show.
const HeadCase kGoodHeads[] = {
    {"simple", "HTTP/1.1 200 OK\r\n\r\n", 200, 1, "OK", {}},
    {"HTTP/1.0", "HTTP/1.0 404 Not Found\r\n\r\n", 404, 0, "Not Found", {}},
    {"no reason phrase", "HTTP/1.1 204\r\n\r\n", 204, 1, "", {}},
    {"empty reason phrase", "HTTP/1.1 500 \r\n\r\n", 500, 1, "", {}},
    {"reason with bytes of any kind",
     "HTTP/1.1 200 \xc3\xa9t\xc3\xa9 \t ok\r\n\r\n",
     200,
     1,
     "\xc3\xa9t\xc3\xa9 \t ok",
     {}},
    {"fields in order, names lower-cased, values trimmed",
     "HTTP/1.1 301 Moved\r\nLocation:  /x \t\r\nX-A:b\r\nEmpty:\r\nx-a: c\r\n\r\n",
     301,
     1,
     "Moved",
     {{"location", "/x"}, {"x-a", "b"}, {"empty", ""}, {"x-a", "c"}}},
    {"token bytes in names",
     "HTTP/1.1 200 OK\r\n!#$%&'*+-.^_`|~09aZ: v\r\n\r\n",
     200,
     1,
     "OK",
     {{"!#$%&'*+-.^_`|~09az", "v"}}},
    {"a colon inside the value",
     "HTTP/1.1 200 OK\r\nLink: <http://h:1/>\r\n\r\n",
     200,
     1,
     "OK",
     {{"link", "<http://h:1/>"}}},
    // A line that starts with a space or tab continues the field before it
    // (obsolete line folding): the line break and the white space around it
    // read as one space, and the value is trimmed as any other.
    {"folded values, a space or a tab starting the next line",
     "HTTP/1.1 200 OK\r\nX: a\r\n b\r\n\tc\r\nY: d\r\n\r\n",
     200,
     1,
     "OK",
     {{"x", "a b c"}, {"y", "d"}}},
    {"white space on both sides of a fold becomes one space",
     "HTTP/1.1 200 OK\r\nX:  a \t\r\n \t b \r\n\r\n",
     200,
     1,
     "OK",
     {{"x", "a b"}}},
    {"a fold of an empty value, and a fold of white space alone",
     "HTTP/1.1 200 OK\r\nX:\r\n  b\r\nY: c\r\n \t\r\n\r\n",
     200,
     1,
     "OK",
     {{"x", "b"}, {"y", "c"}}},
    {"a folded line is value, colon and all, of the field before it",
     "HTTP/1.1 200 OK\r\nX: 1\r\nX: 2\r\n Content-Length: 5\r\n\r\n",
     200,
     1,
     "OK",
     {{"x", "1"}, {"x", "2 Content-Length: 5"}}},
    {"control bytes inside a value stay for the caller to judge",
     "HTTP/1.1 200 OK\r\nLocation: /a\rb\nc\r\n\r\n",
     200,
     1,
     "OK",
     {{"location", "/a\rb\nc"}}},
};

TEST(ResponseHeadTest, ReadsGoodHeadsAndEveryPrefixIsIncomplete) {
    for (const HeadCase& c : kGoodHeads) {
        SCOPED_TRACE(c.name);
        // The extra bytes stand for a body that came in the same read as the head. For the
        // "simple" case the parser is given 23 bytes and must report a size of 19, leaving "BODY"
        // to whoever reads the body.
        const std::string withBody = c.head + "BODY";
        CResponseHead head;
        ASSERT_EQ(ParseResponseHead(withBody.data(), withBody.size(), head), EHeadParse::kComplete);
        EXPECT_EQ(head.status, c.status);
        EXPECT_EQ(head.minorVersion, c.minorVersion);
        EXPECT_EQ(head.reason, c.reason);
        EXPECT_EQ(head.fields, c.fields);
        EXPECT_EQ(head.size, c.head.size()) << "the body starts right after the blank line";
        // Runs from the empty input up to the head without its final line feed. The parser must
        // not judge a line before it is complete: "HTTP/1.1 20" is only incomplete here, although
        // "HTTP/1.1 20 OK" with its line end is malformed in the next test. Each length gets a
        // fresh CResponseHead, so no result can lean on an earlier one.
        for (size_t length = 0; length < c.head.size(); ++length) {
            CResponseHead partial;
            EXPECT_EQ(ParseResponseHead(c.head.data(), length, partial), EHeadParse::kIncomplete)
                << "prefix of " << length;
        }
    }
}

// Each of these must give kMalformed and not kIncomplete, because a caller that is told the head
// is incomplete would go on reading for bytes that cannot mend it.
TEST(ResponseHeadTest, RefusesMalformedHeads) {
    // The text before the filler is 20 bytes, so this block is kMaxHeaderBlock + 20 bytes long and
    // has no blank line. It must be refused as it stands; otherwise a peer that never ends its
    // head would keep the reader collecting without bound. The last row adds the blank line, to
    // show that a proper end does not excuse the length.
    const std::string tooLong = "HTTP/1.1 200 OK\r\nX: " + std::string(kMaxHeaderBlock, 'a');
    const struct {
        const char* name;
        std::string head;
    } kCases[] = {
        {"empty block", "\r\n\r\n"},
        {"another protocol", "SSH-2.0-OpenSSH\r\n\r\n"},
        {"HTTP/2", "HTTP/2 200 OK\r\n\r\n"},
        {"HTTP/1.2", "HTTP/1.2 200 OK\r\n\r\n"},
        {"lower-case protocol", "http/1.1 200 OK\r\n\r\n"},
        {"version alone", "HTTP/1.1\r\n\r\n"},
        {"version and a space", "HTTP/1.1 \r\n\r\n"},
        {"two digits", "HTTP/1.1 20 OK\r\n\r\n"},
        {"four digits", "HTTP/1.1 2000 OK\r\n\r\n"},
        {"a letter", "HTTP/1.1 2O0 OK\r\n\r\n"},
        {"a code below 100", "HTTP/1.1 099 OK\r\n\r\n"},
        {"code 000", "HTTP/1.1 000 OK\r\n\r\n"},
        {"two spaces before the status", "HTTP/1.1  200 OK\r\n\r\n"},
        {"a tab before the reason", "HTTP/1.1 200\tOK\r\n\r\n"},
        {"white space before the colon", "HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\n"},
        {"no colon", "HTTP/1.1 200 OK\r\nContent-Length 5\r\n\r\n"},
        {"empty name", "HTTP/1.1 200 OK\r\n: 5\r\n\r\n"},
        {"a fold right after the status line (space)", "HTTP/1.1 200 OK\r\n X: a\r\n\r\n"},
        {"a fold right after the status line (tab)", "HTTP/1.1 200 OK\r\n\tX: a\r\n\r\n"},
        {"white space before the colon after a fold",
         "HTTP/1.1 200 OK\r\nX: a\r\n b\r\nY : c\r\n\r\n"},
        {"a byte outside the token in the name", "HTTP/1.1 200 OK\r\nX(y): 1\r\n\r\n"},
        {"a bare line feed in a name", "HTTP/1.1 200 OK\r\nX\nY: 1\r\n\r\n"},
        {"a block longer than the limit", tooLong},
        {"a long block that ends past the limit", tooLong + "\r\n\r\n"},
    };
    for (const auto& c : kCases) {
        CResponseHead head;
        EXPECT_EQ(ParseResponseHead(c.head.data(), c.head.size(), head), EHeadParse::kMalformed)
            << c.name;
    }
    // Exactly at the limit is still fine.
    const std::string start = "HTTP/1.1 200 OK\r\nX: ";
    // The 4 is the closing "\r\n\r\n", so the filler is kMaxHeaderBlock - 24 bytes and the total
    // is exactly kMaxHeaderBlock. The limit therefore includes the status line and the blank line,
    // and only a longer block is refused.
    const std::string atLimit =
        start + std::string(kMaxHeaderBlock - start.size() - 4, 'a') + "\r\n\r\n";
    CResponseHead head;
    EXPECT_EQ(ParseResponseHead(atLimit.data(), atLimit.size(), head), EHeadParse::kComplete);
}

// Builds a head without going through the parser, so the field names must be written in lower
// case, as the parser would deliver them. Only the status and the fields are set; the other
// members stay as constructed.
CResponseHead Head(int32_t status, const Fields& fields) {
    CResponseHead head;
    head.status = status;
    head.fields = fields;
    return head;
}

// The rows also fix the order of the decisions. A 1xx, 204 or 304 status, or an answer to HEAD,
// means no body whatever the fields say. Next comes Transfer-Encoding, which beats a length, and
// then Content-Length; with neither, the body runs until the connection closes.
TEST(BodyFramingTest, FollowsTheMessageBodyLengthRules) {
    // Lengths are compared across lists and lines: "4, 4" plus "4" is three equal values and gives
    // 4, while "4" and "5" are malformed. 4294967296 is 2^32, which would become 0 if it passed
    // through 32 bits. 9223372036854775807 is the largest signed 64-bit value, so one more must be
    // refused instead of wrapping to a negative length.
    const struct {
        const char* name;
        CResponseHead head;
        // True when the request was a HEAD. The response alone cannot show this, since it may
        // carry the Content-Length of a body that is not sent.
        bool answersHead;
        EBodyFraming kind;
        int64_t length;
    } kCases[] = {
        {"nothing said: until close", Head(200, {}), false, EBodyFraming::kUntilClose, -1},
        {"a length", Head(200, {{"content-length", "12"}}), false, EBodyFraming::kLength, 12},
        {"a length beyond 32 bits", Head(200, {{"content-length", "4294967296"}}), false,
         EBodyFraming::kLength, 4294967296LL},
        {"zero", Head(200, {{"content-length", "0"}}), false, EBodyFraming::kLength, 0},
        {"chunked", Head(200, {{"transfer-encoding", "chunked"}}), false, EBodyFraming::kChunked,
         -1},
        {"chunked in any case", Head(200, {{"transfer-encoding", "ChUnKeD"}}), false,
         EBodyFraming::kChunked, -1},
        {"chunked wins over a length",
         Head(200, {{"content-length", "3"}, {"transfer-encoding", "chunked"}}), false,
         EBodyFraming::kChunked, -1},
        {"chunked last in a list", Head(200, {{"transfer-encoding", "gzip , chunked"}}), false,
         EBodyFraming::kChunked, -1},
        {"chunked last over two lines",
         Head(200, {{"transfer-encoding", "gzip"}, {"transfer-encoding", "chunked"}}), false,
         EBodyFraming::kChunked, -1},
        {"chunked not last", Head(200, {{"transfer-encoding", "chunked, gzip"}}), false,
         EBodyFraming::kUntilClose, -1},
        {"an empty coding list is no coding",
         Head(200, {{"transfer-encoding", " , "}, {"content-length", "2"}}), false,
         EBodyFraming::kLength, 2},
        {"equal lengths in a list and a second line",
         Head(200, {{"content-length", "4, 4"}, {"content-length", "4"}}), false,
         EBodyFraming::kLength, 4},
        {"lengths that differ", Head(200, {{"content-length", "4"}, {"content-length", "5"}}),
         false, EBodyFraming::kMalformed, -1},
        {"a negative length", Head(200, {{"content-length", "-1"}}), false,
         EBodyFraming::kMalformed, -1},
        {"a signed length", Head(200, {{"content-length", "+1"}}), false, EBodyFraming::kMalformed,
         -1},
        {"a length that is no number", Head(200, {{"content-length", "1e3"}}), false,
         EBodyFraming::kMalformed, -1},
        {"an empty length", Head(200, {{"content-length", ""}}), false, EBodyFraming::kMalformed,
         -1},
        {"a length beyond 64 bits", Head(200, {{"content-length", "9223372036854775808"}}), false,
         EBodyFraming::kMalformed, -1},
        {"the largest length", Head(200, {{"content-length", "9223372036854775807"}}), false,
         EBodyFraming::kLength, INT64_MAX},
        {"204", Head(204, {{"content-length", "5"}}), false, EBodyFraming::kNone, -1},
        {"304", Head(304, {{"transfer-encoding", "chunked"}}), false, EBodyFraming::kNone, -1},
        {"1xx", Head(100, {}), false, EBodyFraming::kNone, -1},
        {"the answer to HEAD", Head(200, {{"content-length", "5"}}), true, EBodyFraming::kNone, -1},
    };
    for (const auto& c : kCases) {
        const CBodyFraming framing = DecideBodyFraming(c.head, c.answersHead);
        EXPECT_EQ(framing.kind, c.kind) << c.name;
        // The length means something only for kLength. The -1 in the other rows is a filler and is
        // deliberately not compared, so those rows make no promise about the field.
        if (c.kind == EBodyFraming::kLength) {
            EXPECT_EQ(framing.length, c.length) << c.name;
        }
    }
}

// With x given as "1" and later as "3", the result is "3", though the list itself keeps both. An
// absent name gives null, so callers have to test the pointer before they use it, as the ASSERT
// does here.
TEST(BodyFramingTest, FindFieldGivesTheLastOfARepeatedName) {
    const CResponseHead head = Head(200, {{"x", "1"}, {"y", "2"}, {"x", "3"}});
    ASSERT_NE(FindField(head, "x"), nullptr);
    EXPECT_EQ(*FindField(head, "x"), "3");
    EXPECT_EQ(FindField(head, "z"), nullptr);
}

}  // namespace
