// Execute against a scripted loopback server: framing, header parsing,
// cookies, the exact request text on the wire, failures and diagnostics.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "net/http_request.h"
#include "net/log_mask.h"
#include "tests/net/capture.h"
#include "tests/support/closed_port.h"
#include "tests/support/scripted_server.h"
#include "util/string_util.h"

namespace {

using namespace std::string_literals;

// Differs from every real byte count and from -1, which the table uses for a contentLength that
// does not apply.
constexpr int kNotChecked = -2;

// One response and what Execute must make of it. The expected values hold for every way of
// splitting the response into packets, so a new row needs no separate expectations per split.
struct FramingCase {
    const char* name;
    std::string response;
    // Each inner list is one extra run, holding offsets into response. In the "content-length" row
    // the head is 38 bytes long: 36 cuts just before the blank line, 38 between head and body, and
    // 35 with 37 parts the CR from the LF in both of the last two line ends.
    std::vector<std::vector<size_t>> cuts;  // packet splits worth a look
    // When false the server holds the connection open, and the run also checks that the client
    // closed it.
    bool closeAfter;                        // the body ends with the connection
    int32_t status;
    std::string body;
    // Stays -1 when no length governs the body, even if a Content-Length line was sent, as in the
    // row where chunked wins. The 204 and 304 rows expect 0 whatever their headers announce.
    int64_t contentLength;
    int64_t received;  // kNotChecked where it depends on the split
};

// Must stay above the tables that use it: objects in one source file are initialized in order of
// definition, and a table placed earlier would read a string not yet constructed.
const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
// Offset of the first byte after the head, so cuts can be counted from the first size line. In the
// "chunked" row +11 falls between the 1 and the 0 of the size line "10": a client that parsed the
// half line would expect 1 byte instead of 16. There +9 leaves a CR at the end of a packet, and +6
// cuts "hello" after "hel".
const size_t kChunkedBody = kChunkedHead.size();

// `count` interim heads, 100 Continue and 103 Early Hints in turn.
std::string InterimHeads(int count) {
    // A count of 3 gives 100, 103, 100. A count of 0 gives an empty string. The 103 heads carry a
    // Link field, so skipping an interim answer means skipping its header lines too.
    std::string heads;
    for (int i = 0; i < count; ++i) {
        heads += i % 2 == 0 ? "HTTP/1.1 100 Continue\r\n\r\n"
                            : "HTTP/1.1 103 Early Hints\r\nLink: </s>\r\n\r\n";
    }
    return heads;
}

// Bodies and framings as RFC 9112 (sections 6 and 7.1) defines them; the
// cuts put the blank line across two packets, split a chunk inside its size
// line and inside its data, and end a packet with a lone CR.
const FramingCase kFramingCases[] = {
    {"content-length",
     "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
     {{36}, {38}, {35, 37}},
     false,
     200,
     "hello",
     5,
     5},
    {"close-delimited",
     "HTTP/1.1 200 OK\r\nX-A: y\r\n\r\nuntil the end",
     {{25}},
     true,
     200,
     "until the end",
     -1,
     13},
    {"chunked",
     kChunkedHead + "5\r\nhello\r\n10\r\n0123456789abcdef\r\n0\r\n\r\n",
     {{kChunkedHead.size() - 2},
      {kChunkedBody + 11},
      {kChunkedBody + 6, kChunkedBody + 20},
      {kChunkedBody + 9}},
     false,
     200,
     "hello0123456789abcdef",
     -1,
     kNotChecked},
    {"chunked in any letter case",
     "HTTP/1.1 200 OK\r\nTRANSFER-ENCODING:  Chunked \t\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
     {},
     false,
     200,
     "abc",
     -1,
     kNotChecked},
    {"HTTP/1.0 status line",
     "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok",
     {},
     false,
     200,
     "ok",
     2,
     2},
    {"spaces and tabs around values",
     "HTTP/1.1 404 Not Found\r\nContent-Length:\t 4 \t\r\n\r\nnope",
     {},
     false,
     404,
     "nope",
     4,
     4},
    {"zero bytes with content-length",
     "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n\0\0a\0b\0"s,
     {{38}},
     false,
     200,
     "\0\0a\0b\0"s,
     6,
     6},
    {"zero bytes when chunked",
     kChunkedHead + "4\r\n\0a\0\0\r\n2\r\n\0\0\r\n0\r\n\r\n"s,
     {{kChunkedBody + 4}},
     false,
     200,
     "\0a\0\0\0\0"s,
     -1,
     kNotChecked},
    {"302 is final",
     "HTTP/1.1 302 Found\r\nLocation: /else\r\nContent-Length: 3\r\n\r\nabc",
     {},
     false,
     302,
     "abc",
     3,
     3},
    {"empty body by length",
     "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
     {},
     false,
     200,
     "",
     0,
     0},
    // Bytes past the framed end are never body, however the packets fall.
    {"bytes after a content-length body",
     "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA",
     {{38}, {41}},
     false,
     200,
     "hello",
     5,
     5},
    {"bytes after an empty content-length body",
     "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nGARBAGE",
     {{38}},
     false,
     200,
     "",
     0,
     0},
    {"bytes after the last chunk",
     kChunkedHead + "2\r\nok\r\n0\r\n\r\nHTTP/1.1 200 OK\r\n",
     {{kChunkedBody + 9}},
     false,
     200,
     "ok",
     -1,
     kNotChecked},
    {"chunked wins over content-length",
     "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
     "5\r\nhello\r\n0\r\n\r\n",
     {},
     false,
     200,
     "hello",
     -1,
     kNotChecked},
    {"a coding list ending in chunked",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: identity, CHUNKED\r\n"
     "\r\n2\r\nok\r\n0\r\n\r\n",
     {},
     false,
     200,
     "ok",
     -1,
     kNotChecked},
    {"a coding list not ending in chunked reads until close",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\nContent-Length: 1\r\n\r\n"
     "2\r\nok\r\n0\r\n\r\n",
     {},
     true,
     200,
     "2\r\nok\r\n0\r\n\r\n",
     -1,
     12},
    {"repeated equal content-lengths",
     "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\nContent-Length: 2\r\n\r\nok",
     {},
     false,
     200,
     "ok",
     2,
     2},
    {"interim answers before the final one",
     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </s>\r\n\r\n"
     "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
     {{25}, {27}, {80}},
     false,
     200,
     "ok",
     2,
     2},
    {"as many interim answers as allowed",
     InterimHeads(kMaxInterimResponses) + "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
     {},
     false,
     200,
     "ok",
     2,
     2},
    {"204 has no body whatever the headers say",
     "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n",
     {},
     false,
     204,
     "",
     0,
     0},
    {"304 has no body whatever the headers say",
     "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n",
     {},
     false,
     304,
     "",
     0,
     0},
    // A folded line belongs to the field before it: the Content-Length
    // inside it is no field of its own.
    {"folded header lines",
     "HTTP/1.1 200 OK\r\nX-A: 1\r\n Content-Length: 9\r\nContent-Length: 5\r\nX-B: a\r\n\tb\r\n"
     "\r\nhello",
     {{25}, {24}, {25, 72}},
     false,
     200,
     "hello",
     5,
     5},
    {"status line without a reason phrase",
     "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok",
     {},
     false,
     200,
     "ok",
     2,
     2},
};

// Plays one row over a single connection with the given packets and compares the request's fields
// with the row. The split text appears in the trace, so a failure names both the row and the cut
// that caused it.
void RunFramingCase(const FramingCase& c, const std::vector<std::string>& packets,
                    const std::string& split) {
    SCOPED_TRACE(std::string(c.name) + ", " + split);
    CScript script;
    script.packets = packets;
    script.closeAfter = c.closeAfter;
    CScriptedServer server({script});
    {
        CHTTPRequest request;
        CaptureDiagnostics([&] { request.Execute(server.Url("/x"), ""); });
        EXPECT_EQ(request.status, c.status);
        EXPECT_EQ(request.BodyText(), c.body);
        EXPECT_EQ(request.contentLength, c.contentLength);
        // For chunked rows the count takes in framing bytes, and how many of those have been read
        // when the body ends can vary with the packets. CountsChunkFramingInReceived checks the
        // number for one fixed packet.
        if (c.received != kNotChecked) {
            EXPECT_EQ(request.received, c.received);
        }
        // Finished and failure are checked together: a correct body alone would not show that the
        // client recognized its end.
        EXPECT_TRUE(request.finished);
        EXPECT_EQ(request.failure, EHttpFailure::kNone);
    }
    server.Wait();
    if (!c.closeAfter) {
        // The server kept the connection open: the client knew where the
        // body ended without waiting for more.
        EXPECT_EQ(server.ClientClosed(), std::vector<bool>{true});
    }
}

// A row runs once whole, once for each of its cut lists and once byte by byte, so the
// "content-length" row with three lists runs five times.
TEST(HttpResponseTest, ReadsEveryFramingWhateverThePacketSplit) {
    for (const FramingCase& c : kFramingCases) {
        RunFramingCase(c, {c.response}, "one packet");
        for (const std::vector<size_t>& cuts : c.cuts) {
            std::string name = "cut at";
            for (size_t cut : cuts) {
                name += " " + std::to_string(cut);
            }
            RunFramingCase(c, SplitAt(c.response, cuts), name);
        }
        // Puts a packet boundary at every position, so each parsing step has to cope with input
        // that stops in the middle. The named cuts still matter, because they deliver larger
        // pieces that hold the end of one element and the start of the next.
        RunFramingCase(c, EveryByte(c.response), "one byte per packet");
    }
}

// The body text is 15 bytes: 3 for the first size line, 5 of data, 2 for its line end and 5 for
// the closing chunk. All 15 count as received, while only the 5 data bytes are delivered.
TEST(HttpResponseTest, CountsChunkFramingInReceived) {
    const std::string body = "5\r\nhello\r\n0\r\n\r\n";
    CScript script;
    script.packets = {kChunkedHead + body};
    CScriptedServer server({script});
    CHTTPRequest request;
    CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
    EXPECT_EQ(request.BodyText(), "hello");
    EXPECT_EQ(request.received, static_cast<int64_t>(body.size()));
    EXPECT_TRUE(request.chunked);
}

// Only the blanks around a value are dropped: "  a  b " keeps its two inner spaces. A folded value
// is joined with one space at each fold, so the three lines of "Folded" become "a b c".
TEST(HttpResponseTest, StoresHeaderNamesInLowerCaseAndKeepsValues) {
    CScript script;
    script.packets = {
        "HTTP/1.1 200 OK\r\nX-Mixed-Case: VaLuE\r\nEmpty:\r\nSpaced:  a  b \r\n"
        "Folded: a\r\n  b \r\n\tc\r\nContent-Length: 0\r\n\r\n"};
    CScriptedServer server({script});
    CHTTPRequest request;
    // Gives the request a line of its own, so that finding headers empty afterwards shows it was
    // removed and not that it was never there.
    request.SetHeader("Accept", "text/plain");
    CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
    const std::map<std::string, std::string> expected = {{"x-mixed-case", "VaLuE"},
                                                         {"empty", ""},
                                                         {"spaced", "a  b"},
                                                         {"folded", "a b c"},
                                                         {"content-length", "0"}};
    // Comparing the whole map also catches an entry that should not exist, such as a folded line
    // stored as a field.
    EXPECT_EQ(request.responseHeaders, expected);
    EXPECT_TRUE(request.headers.empty()) << "the request's own lines went out with it";
}

// A row needs no expected values: every invalid head must leave the same result, which
// RejectsInvalidHeaderBlocks checks in one place.
struct InvalidCase {
    const char* name;
    std::string response;
};

// What a header block must not look like, each one ending in status 0.
const InvalidCase kInvalidCases[] = {
    {"another protocol version", "HTTP/2 200 OK\r\nContent-Length: 0\r\n\r\n"},
    {"not HTTP at all", "SSH-2.0-OpenSSH\r\n\r\n"},
    {"empty header block", "\r\n\r\nHTTP/1.1 200 OK\r\n\r\n"},
    {"version without a status", "HTTP/1.1\r\nContent-Length: 0\r\n\r\n"},
    {"header block over 64 KiB",
     "HTTP/1.1 200 OK\r\nX-Big: " + std::string(kMaxHeaderBlock, 'a') + "\r\n\r\nbody"},
    {"header block that never ends", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(100000, 'a')},
    {"a status of two digits", "HTTP/1.1 20 OK\r\nContent-Length: 0\r\n\r\n"},
    {"a status of four digits", "HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n"},
    {"a status with a letter", "HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n"},
    {"white space before the colon", "HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\nhello"},
    {"a header line without a colon", "HTTP/1.1 200 OK\r\nContent-Length 5\r\n\r\nhello"},
    {"a fold right after the status line", "HTTP/1.1 200 OK\r\n Content-Length: 5\r\n\r\nhello"},
    {"a negative content-length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nhello"},
    {"a content-length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello"},
    {"an empty content-length", "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\nhello"},
    {"content-lengths that differ",
     "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 3\r\n\r\nhello"},
    {"a content-length list that differs", "HTTP/1.1 200 OK\r\nContent-Length: 5, 3\r\n\r\nhello"},
    {"a content-length beyond 64 bits",
     "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nhello"},
    // Interim answers are bounded in number: a server that sends them
    // without end never gets to hold the client.
    {"one interim answer too many",
     InterimHeads(kMaxInterimResponses + 1) + "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"},
};

// The rejection must come from the client itself. The row whose head never ends sends 100000 bytes
// with no blank line, so only the size limit can end it, and the outcome has to be a malformed
// response, not a lost connection.
TEST(HttpResponseTest, RejectsInvalidHeaderBlocks) {
    for (const InvalidCase& c : kInvalidCases) {
        SCOPED_TRACE(c.name);
        CScript script;
        // Sent in two halves, so a fault may lie across two reads or show up only once the second
        // half has come.
        script.packets = SplitAt(c.response, {c.response.size() / 2});
        CScriptedServer server({script});
        // Declared outside the block because it is examined after the request is gone.
        CCaptured log;
        {
            CHTTPRequest request;
            log = CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
            EXPECT_EQ(request.status, 0);
            EXPECT_FALSE(request.finished);
            EXPECT_EQ(request.failure, EHttpFailure::kMalformedResponse);
            // Several rows carry "hello" or "body" after the bad head. None of it may be
            // delivered, since a rejected head gives no reliable place for a body to start.
            EXPECT_EQ(request.BodyText(), "");
        }
        EXPECT_NE(log.err.find("Invalid response from server!\n"), std::string::npos);
        server.Wait();
        EXPECT_EQ(server.ClientClosed(), std::vector<bool>{true}) << "the client stopped reading";
    }
}

TEST(HttpResponseTest, AcceptsAHeaderBlockOfExactly64KiB) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Fill: ";
    // The fill is what remains after the opening lines and the 4 bytes of the two closing line
    // ends. With a limit of 65536 and an opening of 44 bytes that is 65488 letters. The blank line
    // therefore counts towards the limit.
    const std::string block =
        head + std::string(kMaxHeaderBlock - head.size() - 4, 'f') + "\r\n\r\n";
    // Guards the arithmetic above: if the opening text changes and the sum is wrong, the test
    // stops here and does not pass on a block of another size.
    ASSERT_EQ(block.size(), kMaxHeaderBlock);
    CScript script;
    script.packets = {block + "ok"};
    CScriptedServer server({script});
    CHTTPRequest request;
    CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
    EXPECT_EQ(request.status, 200);
    EXPECT_EQ(request.BodyText(), "ok");
}

// One exchange that breaks off or goes wrong after a given point. Most rows have a valid head, so
// their status is kept even though the body fails; a head that is itself cut gives status 0.
struct CutCase {
    const char* name;
    std::vector<std::string> packets;
    bool reset;  // else the server closes in order
    int32_t status;
    // In "closed before the last chunk" the second chunk announces 3 bytes and only "ab" comes, so
    // "helloab" is expected: part of a chunk still counts as data.
    std::string body;  // exactly the data that arrived, never framing
    // Separates the two ways to fail: a connection that ends too early is kConnectionLost, while a
    // size line that cannot be read is kMalformedResponse, even though the server closes
    // afterwards in those rows too.
    EHttpFailure failure;
    // Compared for equality, so an empty note means that nothing at all may be written to standard
    // output.
    const char* note;  // a diagnostic line on standard output, or ""
};

// A body that ends before its framing says is reported as cut off, with the
// status as read; the data that did arrive is delivered, nothing else.
const CutCase kCutCases[] = {
    {"closed inside the head",
     {"HTTP/1.1 200 OK\r\nContent-Le"},
     false,
     0,
     "",
     EHttpFailure::kConnectionLost,
     ""},
    {"closed inside a content-length body",
     {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", std::string(40, 'x')},
     false,
     200,
     std::string(40, 'x'),
     EHttpFailure::kConnectionLost,
     ""},
    {"closed before the last chunk",
     {kChunkedHead + "5\r\nhello\r\n3\r\nab"},
     false,
     200,
     "helloab",
     EHttpFailure::kConnectionLost,
     "umm, wat?\n"},
    {"closed after a chunk's data",
     {kChunkedHead + "5\r\nhello\r\n"},
     false,
     200,
     "hello",
     EHttpFailure::kConnectionLost,
     "umm, wat?\n"},
    {"a chunk size that does not fit",
     {kChunkedHead + "5\r\nhello\r\n10000000000000000\r\nabc"},
     false,
     200,
     "hello",
     EHttpFailure::kMalformedResponse,
     ""},
    {"a negative chunk size",
     {kChunkedHead + "2\r\nok\r\n-1\r\nabc"},
     false,
     200,
     "ok",
     EHttpFailure::kMalformedResponse,
     ""},
    // Without a hex digit a size line is no size at all, not the last chunk:
    // the body is cut there, never complete.
    {"a chunk size line without hex digits",
     {kChunkedHead + "5\r\nhello\r\nzz\r\nabc\r\n0\r\n\r\n"},
     false,
     200,
     "hello",
     EHttpFailure::kMalformedResponse,
     ""},
    {"a blank line for the first chunk size",
     {kChunkedHead + "\r\n\r\nabc\r\n0\r\n\r\n"},
     false,
     200,
     "",
     EHttpFailure::kMalformedResponse,
     ""},
    {"a chunk size line without hex digits in a later packet",
     {kChunkedHead + "5\r\nhello\r\n", ";ext\r\nabc\r\n0\r\n\r\n"},
     false,
     200,
     "hello",
     EHttpFailure::kMalformedResponse,
     ""},
};

// Checks all that a caller can learn from a cut body: the status, the data so far, the reason and
// the log line. The request may outlive the wait here, because the server ends the connection
// itself.
TEST(HttpResponseTest, ReportsACutBodyAsCut) {
    for (const CutCase& c : kCutCases) {
        SCOPED_TRACE(c.name);
        CScript script;
        script.packets = c.packets;
        // The two endings exclude each other, so a row has exactly one of them: an orderly close
        // or a reset.
        script.closeAfter = !c.reset;
        script.resetAfter = c.reset;
        CScriptedServer server({script});
        CHTTPRequest request;
        const CCaptured log = CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
        EXPECT_EQ(request.status, c.status);
        EXPECT_FALSE(request.finished);
        EXPECT_EQ(request.failure, c.failure);
        EXPECT_EQ(request.BodyText(), c.body);
        EXPECT_EQ(log.out, c.note);
        EXPECT_NE(log.err.find(std::string("Failed: ") + DescribeFailure(c.failure)),
                  std::string::npos);
        // The first read after the failure gives -1 and the next gives 0, the value for nothing
        // left, so a loop that reads until 0 stops even if it passes over the error.
        EXPECT_EQ(request.ReadPiece(), -1) << "nothing more to read from a failed exchange";
        EXPECT_EQ(request.ReadPiece(), 0) << "the cut is reported once";
        // Reading on must not clear the reason, so a caller may ask for it after its loop has
        // ended.
        EXPECT_EQ(request.failure, c.failure);
        server.Wait();
    }
}

// Kept apart from the table because a reset makes the amount of delivered data unpredictable:
// anything from 0 to 40 bytes may have been read before it takes effect. The checks therefore
// relate the body to received and give no fixed text.
TEST(HttpResponseTest, ReceiveErrorMidBodyIsACut) {
    CScript script;
    script.packets = {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", std::string(40, 'x')};
    script.resetAfter = true;
    CScriptedServer server({script});
    CHTTPRequest request;
    CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
    EXPECT_EQ(request.status, 200);
    EXPECT_FALSE(request.finished);
    EXPECT_EQ(request.failure, EHttpFailure::kConnectionLost);
    // A reset may discard bytes not yet read; what arrived is all delivered.
    EXPECT_EQ(request.BodyText(), std::string(static_cast<size_t>(request.received), 'x'));
    // The script sends 40 body bytes, so a larger number would mean that head bytes were counted
    // as body.
    EXPECT_LE(request.received, 40);
    EXPECT_EQ(request.contentLength, 100);
}

// A Content-Length in an answer to HEAD tells how long the body of a GET would be. The client must
// keep the header, yet finish without waiting for the 5000 bytes, which the server never sends.
TEST(HttpResponseTest, TheAnswerToHeadHasNoBody) {
    CScript script;
    script.packets = {"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n"};
    CScriptedServer server({script});
    {
        CHTTPRequest request;
        // Lower case on purpose: the rule that the answer has no body must apply however the
        // caller writes the method.
        request.method = "head";
        CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
        EXPECT_EQ(request.status, 200);
        EXPECT_TRUE(request.finished);
        EXPECT_EQ(request.responseHeaders["content-length"], "5000");
    }
    server.Wait();
    EXPECT_EQ(server.ClientClosed(), std::vector<bool>{true}) << "nothing was waited for";
}

// 3221225472 is 3 * 2^30, above the largest signed 32-bit value, 2147483647. Squeezed into 32
// signed bits it would turn into -1073741824 and could pass for a missing length.
TEST(HttpResponseTest, ALengthBeyond32BitsIsKeptWhole) {
    CScript script;
    script.packets = {"HTTP/1.1 200 OK\r\nContent-Length: 3221225472\r\n\r\nabc"};
    script.closeAfter = true;
    CScriptedServer server({script});
    CHTTPRequest request;
    CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
    EXPECT_EQ(request.contentLength, 3221225472LL);
    EXPECT_EQ(request.BodyText(), "abc");
    EXPECT_FALSE(request.finished) << "3 bytes of 3 GiB is a cut body, not a complete one";
    EXPECT_EQ(request.failure, EHttpFailure::kConnectionLost);
}

// A caller that cannot count a long body sets maxContentLength: a longer
// announced length is refused as soon as the head is read, in streaming mode
// too, before a byte reaches the sink and without waiting for the rest. The
// server holds its connection open: a client that read on would wait.
TEST(HttpResponseTest, ABodyAnnouncedLongerThanTheLimitIsRefusedBeforeAByteIsDelivered) {
    // Announces 100 bytes against a limit of 5 and sends none of them. Following it shows that the
    // limit is not applied to a redirect that is followed, and that the client does not wait for
    // that body.
    const std::string moved =
        "HTTP/1.1 301 Moved\r\nLocation: /next\r\nContent-Length: 100\r\n\r\n";
    const struct {
        const char* name;
        std::vector<std::string> responses;  // one per connection
        int32_t status;
        EHttpFailure failure;
        std::string body;
    } kCases[] = {
        {"longer than the limit",
         {"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nabc"},
         0,
         EHttpFailure::kResponseTooLarge,
         ""},
        {"a length beyond 32 bits",
         {"HTTP/1.1 200 OK\r\nContent-Length: 3221225472\r\n\r\nabc"},
         0,
         EHttpFailure::kResponseTooLarge,
         ""},
        {"exactly the limit",
         {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"},
         200,
         EHttpFailure::kNone,
         "hello"},
        {"no length announced",
         {kChunkedHead + "6\r\nlonger\r\n0\r\n\r\n"},
         200,
         EHttpFailure::kNone,
         "longer"},
        {"a followed redirect's own body is never delivered",
         {moved, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone"},
         200,
         EHttpFailure::kNone,
         "done"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<CScript> scripts;
        for (const std::string& response : c.responses) {
            scripts.emplace_back(response);
        }
        // Each response becomes the script of its own connection, so the redirect case needs two
        // and the others one.
        CScriptedServer server(scripts);
        {
            std::ostringstream sink;
            CHTTPRequest request(&sink);
            request.pieceSize = 4096;
            // The limit is inclusive: an announced 5 is accepted and 6 refused. It looks at the
            // announced length only, so the chunked body "longer", 6 bytes with no length given,
            // passes.
            request.maxContentLength = 5;
            // The idle limit is twice the 30 seconds allowed below. A client that waited for more
            // data would need at least 60 seconds and fail, while a slow machine still has ample
            // room.
            request.limits.idleMs = 60 * 1000;
            const auto started = std::chrono::steady_clock::now();
            const CCaptured log = CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30))
                << "the idle limit was waited for";
            // A refused answer gives status 0 although its head was valid and said 200, so a
            // caller that looks only at the status does not take it for a success.
            EXPECT_EQ(request.status, c.status);
            EXPECT_EQ(request.failure, c.failure);
            EXPECT_EQ(sink.str(), c.body);
            EXPECT_EQ(request.finished, c.failure == EHttpFailure::kNone);
            if (c.failure != EHttpFailure::kNone) {
                EXPECT_NE(log.err.find(std::string("Failed: ") + DescribeFailure(c.failure)),
                          std::string::npos);
                // The connection must be gone as soon as Execute returns, not only once the
                // request is destroyed.
                EXPECT_FALSE(request.client.IsConnected());
                EXPECT_EQ(request.ReadPiece(), -1);
                EXPECT_EQ(sink.str(), "") << "nor by a later read";
            }
        }
        server.Wait();
        // Expects one true per connection: two for the redirect case, one for the others.
        EXPECT_EQ(server.ClientClosed(), std::vector<bool>(c.responses.size(), true))
            << "the client closed every connection before the server gave up holding it";
    }
}

// A successful exchange comes first, so there are results that a later failure could spoil. An
// attempt that never reaches a server may change the failure reason and the log, but the status,
// body, headers and finished flag stay those of the last answer.
TEST(HttpResponseTest, FailedConnectionChangesNothingAndSendsNothing) {
    CScript script;
    script.packets = {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"};
    CScriptedServer server({script});
    CHTTPRequest request;
    CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
    ASSERT_EQ(request.status, 200);

    // The object stays in scope during the attempt, since the URL is taken from it.
    const CClosedPort closed;
    const std::string url = closed.Url();
    const CCaptured log = CaptureDiagnostics([&] { request.Execute(url, "data"); });
    // Equality, not a search: it also proves that no request text was logged, as none was sent.
    EXPECT_EQ(log.err, "Loading: " + url + "\nFailed: connection refused\n");
    EXPECT_EQ(request.failure, EHttpFailure::kConnectionRefused);
    EXPECT_EQ(log.out, "");
    EXPECT_EQ(request.status, 200);
    EXPECT_EQ(request.BodyText(), "ok");
    EXPECT_TRUE(request.finished);
    EXPECT_EQ(request.responseHeaders.count("content-length"), 1u);

    // A URL of another scheme or whose port is not a number goes nowhere
    // either.
    for (const std::string bad : {"ftp://127.0.0.1/", "http://127.0.0.1:http/"}) {
        const CCaptured badLog = CaptureDiagnostics([&] { request.Execute(bad, ""); });
        EXPECT_EQ(badLog.err, "Loading: " + bad + "\nFailed: the URL is not understood\n");
        EXPECT_EQ(request.failure, EHttpFailure::kBadUrl);
        EXPECT_EQ(request.status, 200);
    }
    // The request is still in scope, so its connection is closed by hand before the wait.
    request.client.Close();
    server.Wait();
    // Only the first exchange reached this server, so a bad URL must not fall back to the old
    // connection.
    EXPECT_EQ(server.Connections(), 1u);
}

// Compares whole requests byte by byte, so the order of the header lines is part of what is fixed
// here. A new default header or a changed order has to be matched in these texts.
TEST(HttpResponseTest, SendsTheExactRequestText) {
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    CScript script;
    script.packets = {ok};
    CScriptedServer server({script, script, script});
    // The port differs from run to run, so the Host line is built from the server's own port.
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
    const std::string common = host +
                               "User-Agent: Gloam\r\nAuthorization: Basic dXNlcjpww6Rzcw==\r\n"
                               "Accept: application/json\r\n";
    const struct {
        // Left empty, the method follows from the body: GET without one, POST with one. A given
        // method is sent in upper case, and the "put" row with no body gets neither a Content-Type
        // nor a Content-Length.
        const char* method;
        const char* url;
        const char* body;
        std::string expected;
    } kCases[] = {
        {"", "/api/login?key=k&hash=h", "",
         "GET /api/login?key=k&hash=h HTTP/1.1\r\n" + common + "\r\n"},
        {"", "/api/login", "key=k&data=%7B%7D",
         "POST /api/login HTTP/1.1\r\n" + common +
             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 17\r\n\r\n"
             "key=k&data=%7B%7D"},
        {"put", "/api/x", "", "PUT /api/x HTTP/1.1\r\n" + common + "\r\n"},
    };
    std::vector<std::string> expected;
    for (const auto& c : kCases) {
        CHTTPRequest request;
        request.method = c.method;
        // The password holds a two-byte UTF-8 letter, so the expected Authorization value shows
        // that the bytes are encoded as they are, with no conversion to another character set.
        request.SetCredentials("user", "p\xc3\xa4ss");
        request.SetHeader("Accept", "application/json");
        const CCaptured log =
            CaptureDiagnostics([&] { request.Execute(server.Url(c.url), c.body); });
        EXPECT_EQ(request.status, 200) << c.expected;
        // The full value must be on the wire, as the expected text demands, but not in the log,
        // where the header line stays visible with its value masked.
        EXPECT_EQ(log.err.find("dXNlcjpww6Rzcw=="), std::string::npos) << "credentials logged";
        EXPECT_NE(log.err.find("Authorization: Basic ***\r\n"), std::string::npos);
        expected.push_back(c.expected);
    }
    server.Wait();
    const std::vector<CRecordedRequest> received = server.Requests();
    // Stops the test if a request is missing, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(received.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(received[i].text, expected[i]);
    }
}

// The whole of standard error is compared, so an extra, missing or reordered line fails. The
// request is shown with its line ends as sent, and the response head without its closing blank
// line.
TEST(HttpResponseTest, WritesDiagnosticLinesInOrder) {
    CScript script;
    script.packets = {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"};
    CScriptedServer server({script});
    CHTTPRequest request;
    const std::string url = server.Url("/d");
    const CCaptured log = CaptureDiagnostics([&] { request.Execute(url, ""); });
    const std::string expected =
        "Loading: " + url +
        "\nRequest: \nGET /d HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
        "\r\nUser-Agent: Gloam\r\n\r\n\n_____\nResponse headers: \nHTTP/1.1 200 OK\r\n"
        "Content-Length: 2\n_____\n";
    EXPECT_EQ(log.err, expected);
    EXPECT_EQ(log.out, "");
}

// Whatever the server sends reaches standard error with its control bytes
// escaped: an escape sequence, a bell, a CR inside a line. The only raw
// control bytes left are the line breaks the client writes itself.
TEST(HttpResponseTest, EscapesTheServersTextInDiagnosticLines) {
    const struct {
        const char* name;
        std::string response;
        // Texts that must appear in the log after escaping. The cookie row has two, because a
        // cookie is logged on a line of its own and again among the response headers, and both
        // places must mask the value and escape the rest.
        std::vector<std::string> shown;
    } kCases[] = {
        {"status line",
         "HTTP/1.1 200 \x1b[2J\x07OK\r\nContent-Length: 0\r\n\r\n",
         {"\nHTTP/1.1 200 \\x1b[2J\\x07OK\r\n"}},
        {"header value",
         "HTTP/1.1 200 OK\r\nX-A: a\rb\x1b]0;title\x07\nc\r\nContent-Length: 0\r\n\r\n",
         {"\r\nX-A: a\\x0db\\x1b]0;title\\x07\\x0ac\r\n"}},
        {"set-cookie",
         "HTTP/1.1 200 OK\r\nSet-Cookie: n\x1b[31m=v; Path=/\x7f\r\nContent-Length: 0\r\n\r\n",
         {"\nn\\x1b[31m=***; Path=/\\x7f\n", "\r\nSet-Cookie: n\\x1b[31m=***; Path=/\\x7f\r\n"}},
        {"malformed head",
         "HTTP/1.1 200 OK\r\nno colon \x1b[2J\x08\x1b[1A\r\n\r\n",
         {"\r\nno colon \\x1b[2J\\x08\\x1b[1A\n_____\n"}},
    };
    for (const auto& c : kCases) {
        CScriptedServer server({CScript(c.response)});
        CHTTPRequest request;
        const CCaptured log = CaptureDiagnostics([&] { request.Execute(server.Url("/"), ""); });
        for (size_t i = 0; i < log.err.size(); ++i) {
            // Where char is signed, a byte from 0x80 up would be negative and fail the range check
            // below, so it is compared as unsigned.
            const unsigned char byte = static_cast<unsigned char>(log.err[i]);
            const bool lineBreak =
                byte == '\n' || (byte == '\r' && i + 1 < log.err.size() && log.err[i + 1] == '\n');
            EXPECT_TRUE(lineBreak || (byte >= 0x20 && byte != 0x7f))
                << c.name << ": raw byte " << static_cast<int>(byte) << " at " << i;
        }
        for (const std::string& shown : c.shown) {
            EXPECT_NE(log.err.find(shown), std::string::npos) << c.name << ":\n" << log.err;
        }
        EXPECT_EQ(log.out, "") << c.name;
    }
}

// The client masks the query and form fields it is told to and no others:
// without the web API client, a field named "key" is only a field. Apart
// from the masked values, the request is logged byte for byte as sent.
TEST(HttpResponseTest, MasksOnlyTheFieldsItIsToldAbout) {
    // Answers from a function instead of a fixed list of scripts, so one server can serve the loop
    // whatever the number of cases.
    CScriptedServer server([](const CRecordedRequest&, size_t) { return HttpResponse(200, ""); });
    ASSERT_TRUE(server.Ready());
    const struct {
        std::vector<std::string> secretFields;
        // The values that the named fields carry, one in the query and one in the form body. The
        // first case names no field and so expects nothing to be masked, not even "key".
        std::vector<std::string> hidden;
    } kCases[] = {
        {{}, {}},
        {{"token"}, {"T1", "T2"}},
        {{"key", "token"}, {"K1", "K2", "T1", "T2"}},
    };
    for (const auto& c : kCases) {
        CHTTPRequest request;
        request.secretFields = c.secretFields;
        // The query holds K1 and T1, the body K2 and T2, so a value left in the log shows which of
        // the two was missed.
        const std::string url = server.Url("/f?key=K1&token=T1");
        const CCaptured log =
            CaptureDiagnostics([&] { request.Execute(url, "key=K2&token=T2&other=O"); });
        EXPECT_EQ(request.status, 200);
        std::string sent = server.Requests().back().text;
        std::string loaded = url;
        for (const std::string& value : c.hidden) {
            // Checked before the replacement below: the server must have got the real value,
            // otherwise its absence from the log would prove nothing.
            EXPECT_NE(sent.find(value), std::string::npos) << value << " is sent";
            EXPECT_EQ(log.err.find(value), std::string::npos) << value << " is logged";
            // Builds the expected log from what the server really received, changing only the
            // hidden values. The logged Content-Length thus stays the 23 bytes that were sent,
            // even if the masked body has another length.
            CStringUtil::ReplaceAll(sent, value, kLogMask);
            CStringUtil::ReplaceAll(loaded, value, kLogMask);
        }
        // A result of 0 means the log starts with this text. What follows, the response part, is
        // left open.
        EXPECT_EQ(log.err.find("Loading: " + loaded + "\nRequest: \n" + sent + "\n_____\n"), 0u)
            << log.err;
    }
}

// Uses one request for two exchanges, so the cookies of the first answer are sent with the second.
// Real values belong on the wire and in the cookie store, masked ones in the log.
TEST(HttpResponseTest, KeepsCookiesAndSendsThemBackMasked) {
    CScript first;
    first.packets = {
        "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/; HttpOnly\r\nSet-Cookie: b=2\r\n"
        "set-cookie: sid=s3cr3t; path=/\r\nContent-Length: 0\r\n\r\n"};
    CScript second;
    second.packets = {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"};
    CScriptedServer server({first, second});
    CHTTPRequest request;
    const CCaptured log1 = CaptureDiagnostics([&] { request.Execute(server.Url("/1"), ""); });
    CUrlParts parts;
    ASSERT_TRUE(SplitUrl(server.Url(), parts));
    // Cookies are looked up by origin, so the key is derived from the server's URL with the same
    // functions and not written out by hand.
    const std::string origin = OriginKey(parts);
    EXPECT_EQ(request.cookies.HeaderValue(origin), "a=1; b=2; sid=s3cr3t; ")
        << "a value ends at its first semicolon";
    // The header map has one entry per name. Of the three Set-Cookie lines only the last survives
    // there, while the cookie store holds all three.
    EXPECT_EQ(request.responseHeaders["set-cookie"], "sid=s3cr3t; path=/") << "the last one is kept";
    EXPECT_NE(log1.err.find("\nsid=***; path=/\n"), std::string::npos) << log1.err;
    EXPECT_NE(log1.err.find("set-cookie: sid=***; path=/"), std::string::npos);

    // Clears the headers but not the cookies, as the second request shows.
    request.ClearHeaders();
    const CCaptured log2 = CaptureDiagnostics([&] { request.Execute(server.Url("/2"), ""); });
    EXPECT_NE(log2.err.find("Cookie: a=***; b=***; sid=***; \r\n"), std::string::npos);
    // Searches both output streams of both exchanges, since the value could slip out when it is
    // received or when it is sent back.
    for (const std::string& text : {log1.err, log2.err, log1.out, log2.out}) {
        EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << "cookie value logged";
    }
    request.client.Close();
    server.Wait();
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_NE(server.Requests()[1].text.find("\r\nCookie: a=1; b=2; sid=s3cr3t; \r\n"),
              std::string::npos);
}

TEST(HttpResponseTest, AReusedRequestNeverSendsResponseHeadersBack) {
    // Sent back, these response lines would break the next request: a second
    // Content-Length, a control byte, and a Content-Type that suppresses the
    // default one.
    CScript first;
    // The hex escape \x01 ends at z, which is no hex digit, so the value is three bytes long with
    // a control byte in the middle.
    first.packets = {
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: text/x\r\nX-Echo: a\x01z\r\n\r\nok"};
    CScript second;
    second.packets = {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"};
    const struct {
        const char* name;
        // Covers a caller that adds a header to a used request: the new line must go out, without
        // taking the old response's lines along.
        bool setHeader;  // between the two exchanges
        std::string headerLines;
    } kCases[] = {
        {"nothing set in between", false, ""},
        {"a header set in between", true, "X-Next: 1\r\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, because its two scripts answer exactly the two exchanges of
        // one case.
        CScriptedServer server({first, second});
        CHTTPRequest request;
        CaptureDiagnostics([&] { request.Execute(server.Url("/1"), ""); });
        EXPECT_EQ(request.responseHeaders["x-echo"], "a\x01z") << "readable after the exchange";
        if (c.setHeader) {
            request.SetHeader("X-Next", "1");
        }
        CaptureDiagnostics([&] { request.Execute(server.Url("/2"), "d=1"); });
        EXPECT_EQ(request.status, 200);
        request.client.Close();
        server.Wait();
        ASSERT_EQ(server.Requests().size(), 2u);
        // The full text shows that the default Content-Type is present and that there is a single
        // Content-Length, 3 for "d=1" and not the 2 of the earlier answer.
        EXPECT_EQ(server.Requests()[1].text,
                  "POST /2 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                      "\r\nUser-Agent: Gloam\r\n" + c.headerLines +
                      "Content-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: 3\r\n\r\nd=1");
    }
}

// A request given a stream writes the body there and leaves BodyText empty; one without a stream
// collects it. Of the three scripts, the first serves the sink and the other two the reused
// request.
TEST(HttpResponseTest, BodyGoesToTheCallersSinkOrAccumulatesInBodyStream) {
    CScript script;
    script.packets = {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc"};
    CScriptedServer server({script, script, script});
    // Declared before the request that is given its address, so it outlives that request and can
    // be read afterwards.
    std::ostringstream sink;
    {
        CHTTPRequest request(&sink);
        CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
        EXPECT_EQ(request.BodyText(), "");
    }
    EXPECT_EQ(sink.str(), "abc");
    CHTTPRequest request;
    CaptureDiagnostics([&] {
        request.Execute(server.Url(), "");
        request.ClearHeaders();  // else the response headers go out as request headers
        request.Execute(server.Url(), "");
    });
    // A second Execute adds to the collected body and does not clear it, so a caller who reuses a
    // request finds both bodies in a row.
    EXPECT_EQ(request.BodyText(), "abcabc");
    request.client.Close();
    server.Wait();
}

}  // namespace
