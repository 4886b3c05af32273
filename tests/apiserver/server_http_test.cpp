// The real server binary over real loopback HTTP: the clock check, the
// envelope, the credentials and the report store, with good and bad input.
#include <gtest/gtest.h>

#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "tests/apiserver/server_fixture.h"
#include "tests/support/slow_build.h"

namespace {

// Bounds on a second server's start and stop; they only stop a hang.
constexpr int kStartMs = ScaledMs(30000);
constexpr int kStopMs = ScaledMs(10000);

using ApiServerHttp = ApiServerFixture;

// A header block without its Date line, which differs from answer to answer.
std::string WithoutDate(const std::string& headers) {
    // Dropping the line before comparing lets two header blocks be matched as whole strings. The
    // prefix is matched in any case, and a line shorter than five characters simply fails to
    // match. getline takes the line feed off and the loop puts it back, so a block whose last line
    // had none gains one; callers should therefore pass both sides of a comparison through here.
    std::istringstream lines(headers);
    std::string kept;
    std::string line;
    while (std::getline(lines, line)) {
        if (strncasecmp(line.c_str(), "Date:", 5) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

TEST_F(ApiServerHttp, TimeCheckAnswersTheClockDifference) {
    // The answer is the server's clock minus the value sent, so a value 100 s in the past comes
    // back as about 100. The range 99 to 105 leaves room for the rounding to whole seconds and for
    // a few seconds spent on a slow exchange.
    int64_t behind = LocalNow() - 100;
    CRawResponse answer = RawExchange(
        server.Port(), RawRequest("GET", "/api/?timeCheck=" + std::to_string(behind), ""));
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.status, 200);
    int64_t offset = std::atoll(answer.body.c_str());
    EXPECT_GE(offset, 99);
    EXPECT_LE(offset, 105);

    // A word, an empty value, no query at all and a query with another name: without a number to
    // compare with, the answer must be 400 and not an offset computed from zero.
    const char* bad[] = {"/api/?timeCheck=soon", "/api/?timeCheck=", "/api/", "/api/?other=1"};
    for (const char* target : bad) {
        answer = RawExchange(server.Port(), RawRequest("GET", target, ""));
        ASSERT_TRUE(answer.ok) << target;
        EXPECT_EQ(answer.status, 400) << target;
    }
}

// Uses TEST and its own server because the fixture's server runs without a clock offset. The
// offset read from the time check is then used to repair a login, which is how a client with a
// wrong clock is meant to get in.
TEST(ApiServerClock, OffsetServerClockShowsInTheTimeCheckAndTheWindow) {
    CReferenceServerOptions options;
    options.clockOffset = -1000;  // the server runs 1000 s behind this machine
    CReferenceServer server(options);
    ASSERT_TRUE(server.Ready()) << server.Error();
    CRawResponse answer = RawExchange(
        server.Port(), RawRequest("GET", "/api/?timeCheck=" + std::to_string(LocalNow()), ""));
    ASSERT_TRUE(answer.ok);
    int64_t offset = std::atoll(answer.body.c_str());
    // The server lags, so server time minus local time is negative: about -1000, with 5 s of slack
    // on both sides.
    EXPECT_GE(offset, -1005);
    EXPECT_LE(offset, -995);

    // Method, data and timestamp are left at the defaults of CSignedCall, so the final 200 depends
    // on those defaults making a valid login call at the local time.
    CSignedCall call;
    call.key = server.AppKey();
    call.secret = server.Secret();
    std::string auth = BasicAuth(server.User(), server.Password());
    answer = RawExchange(server.Port(), RawRequest("POST", "/api/login", call.Form(), auth));
    EXPECT_EQ(answer.status, 401) << "the local clock is 1000 s ahead of the server's";
    EXPECT_EQ(answer.body, "request refused");

    // Moves the timestamp onto the server's clock: with a local time of 5000 and an offset of
    // -1000 it becomes 4000, which is what the server reads now. Form() is called again afterwards
    // because the hash has to match the new timestamp; the form sent before cannot be reused.
    call.timestamp = std::to_string(LocalNow() + offset);
    answer = RawExchange(server.Port(), RawRequest("POST", "/api/login", call.Form(), auth));
    EXPECT_EQ(answer.status, 200) << answer.body;
}

TEST_F(ApiServerHttp, LoginChecksTheAccount) {
    // Basic credentials join name and password with a colon, so the server has to split at the
    // first one: "second user:p:ss word" gives the password "p:ss word". A split at the last colon
    // would fail the second case below.
    ASSERT_TRUE(server.AddAccount("second user", "p:ss word"));
    struct Case {
        const char* why;
        std::string authorization;
        int status;
    };
    const Case cases[] = {
        {"right credentials", Credentials(), 200},
        {"second account, colon in the password", BasicAuth("second user", "p:ss word"), 200},
        {"wrong password", BasicAuth(server.User(), server.Password() + "x"), 401},
        {"password of another account", BasicAuth(server.User(), "p:ss word"), 401},
        {"empty password", BasicAuth(server.User(), ""), 401},
        {"unknown user", BasicAuth("nobody", server.Password()), 401},
        {"user name case differs", BasicAuth("Tester", server.Password()), 401},
        {"no credentials", "", 401},
        {"not Basic", "Bearer abc", 401},
        {"broken base64", "Basic !!!!", 401},
    };
    for (const Case& c : cases) {
        // The call is signed afresh and correctly for each case, which leaves the Authorization
        // value as the only thing that can turn a 200 into a 401.
        CRawResponse answer = Post("login", Signed("login", "{}").Form(), c.authorization);
        ASSERT_TRUE(answer.ok) << c.why;
        EXPECT_EQ(answer.status, c.status) << c.why << ": " << answer.body;
        if (c.status == 401) {
            // The envelope passed: the answer says that the account did not.
            EXPECT_EQ(answer.body, "wrong user name or password") << c.why;
            EXPECT_EQ(HeaderValue(answer, "Api-Refusal"), "credentials") << c.why;
            EXPECT_EQ(HeaderValue(answer, "WWW-Authenticate"), "Basic realm=\"players\"") << c.why;
        } else {
            // HeaderValue gives an empty string for a header that is absent, so this checks that a
            // successful login carries neither refusal header.
            EXPECT_EQ(HeaderValue(answer, "Api-Refusal"), "") << c.why;
            EXPECT_EQ(HeaderValue(answer, "WWW-Authenticate"), "") << c.why;
        }
    }
}

TEST_F(ApiServerHttp, RefusesEveryBrokenEnvelope) {
    // The base for all broken variants. Some are copies with one field changed before Form() is
    // called; the others are written out by hand around the hash of this call. Keep each variant
    // to a single change, or a refusal no longer shows which check caused it.
    CSignedCall good = Signed("login", "{}");
    CSignedCall otherKey = good;
    otherKey.key = std::string(27, 'A');
    CSignedCall otherSecret = good;
    otherSecret.secret = std::string(27, 'B');
    CSignedCall stale = good;
    // 400 s to either side must lie outside the time window the server accepts. If that window is
    // ever widened beyond this, the stale and future cases start to pass and need larger
    // distances.
    stale.timestamp = std::to_string(LocalNow() - 400);
    CSignedCall future = good;
    future.timestamp = std::to_string(LocalNow() + 400);
    CSignedCall notANumber = good;
    notANumber.timestamp = "now";
    CSignedCall signedForGlStats = good;
    signedForGlStats.method = "glStats";
    std::string hash = good.Signature();
    std::string upperHash = hash;
    for (char& c : upperHash) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The hand-written equivalent of the good form without its hash; %7b%7d is the encoded "{}".
    // Together with the unchanged hash it would be a complete envelope, so what a case appends or
    // leaves out is what gets it refused.
    std::string prefix = "key=" + good.key + "&data=%7b%7d&timestamp=" + good.timestamp;

    struct Case {
        const char* why;
        std::string form;
    };
    // The less obvious cases: "%7b%20%7d" is "{ }", the same JSON value but other bytes, so the
    // hash must cover the text and not its meaning. The cut hash is a true prefix, which a
    // comparison over the shorter length would accept. In "data twice" the first value is the
    // signed one, so picking the first and ignoring the second would let it through. "%7&" is an
    // escape with one hex digit where two are needed.
    const Case cases[] = {
        {"unknown key", otherKey.Form()},
        {"signed with another secret", otherSecret.Form()},
        {"stale timestamp", stale.Form()},
        {"future timestamp", future.Form()},
        {"timestamp not a number", notANumber.Form()},
        {"signed for another method", signedForGlStats.Form()},
        {"data changed after signing",
         "key=" + good.key + "&data=%7b%20%7d&timestamp=" + good.timestamp + "&hash=" + hash},
        {"hash in upper case", prefix + "&hash=" + upperHash},
        {"hash cut short", prefix + "&hash=" + hash.substr(0, 63)},
        {"no key", "data=%7b%7d&timestamp=" + good.timestamp + "&hash=" + hash},
        {"no data", "key=" + good.key + "&timestamp=" + good.timestamp + "&hash=" + hash},
        {"no timestamp", "key=" + good.key + "&data=%7b%7d&hash=" + hash},
        {"no hash", prefix},
        {"data twice", prefix + "&data=x&hash=" + hash},
        {"broken escape",
         "key=" + good.key + "&data=%7&timestamp=" + good.timestamp + "&hash=" + hash},
        {"unrelated fields only", "a=1&b=2"},
    };
    // With a wrong password too: the envelope is checked first, so the
    // answer tells nothing about the account either.
    const std::string wrongPassword = BasicAuth(server.User(), "wrong");
    // Holds the first refusal as the reference for all later ones. Its ok starts as false and is
    // true once an answer has been copied in, since the ASSERT on answer.ok comes first, so the
    // copy is made once.
    CRawResponse first;
    for (const Case& c : cases) {
        for (const std::string& authorization : {Credentials(), wrongPassword}) {
            CRawResponse answer = Post("login", c.form, authorization);
            ASSERT_TRUE(answer.ok) << c.why;
            EXPECT_EQ(answer.status, 401) << c.why << ": " << answer.body;
            EXPECT_EQ(HeaderValue(answer, "Api-Refusal"), "signature") << c.why;
            EXPECT_EQ(HeaderValue(answer, "WWW-Authenticate"), "") << c.why;
            // One answer for every refusal, byte for byte but for the time
            // it was sent: an unknown key reads like a known one with a
            // stale timestamp, so no key can be found by asking.
            if (!first.ok) {
                first = answer;
            }
            EXPECT_EQ(WithoutDate(answer.headers), WithoutDate(first.headers)) << c.why;
            EXPECT_EQ(answer.body, "request refused") << c.why;
        }
    }
    // The same credentials with the untouched envelope pass, so each refusal
    // above came from the one part that was changed.
    EXPECT_EQ(Post("login", good.Form(), Credentials()).status, 200);
}

TEST_F(ApiServerHttp, UnknownMethodIsNotFound) {
    // The name in the path and the name that was signed agree, so the envelope and the account
    // both pass and the 404 can only come from the lookup of the method.
    CRawResponse answer = Post("frobnicate", Signed("frobnicate", "{}").Form(), Credentials());
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.status, 404);
    // Unsigned, it is refused before the name is looked at.
    CSignedCall wrong = Signed("frobnicate", "{}");
    wrong.secret = "nope";
    EXPECT_EQ(Post("frobnicate", wrong.Form(), Credentials()).status, 401);
}

TEST_F(ApiServerHttp, AcceptsTheEnvelopeInBodyOrUrl) {
    // One form is sent four times, so the test also relies on the server accepting a repeated
    // envelope while its timestamp is still fresh.
    std::string form = Signed("login", "{}").Form();
    struct Case {
        const char* method;
        bool inUrl;
    };
    // PUT appears twice because it may carry the envelope in either place. In the URL cases the
    // body is empty, and RawRequest then adds no content type or length.
    const Case cases[] = {{"GET", true}, {"POST", false}, {"PUT", false}, {"PUT", true}};
    for (const Case& c : cases) {
        std::string request = c.inUrl
                                  ? RawRequest(c.method, "/api/login?" + form, "", Credentials())
                                  : RawRequest(c.method, "/api/login", form, Credentials());
        CRawResponse answer = RawExchange(server.Port(), request);
        ASSERT_TRUE(answer.ok) << c.method;
        EXPECT_EQ(answer.status, 200) << c.method << ": " << answer.body;
    }
}

TEST_F(ApiServerHttp, OnlyGetPostAndPutAreServed) {
    // A signed report in both the URL and the body: whatever a method would
    // take it from, nothing may be stored.
    CSignedCall call = Signed("glStats", ReportDocument("llvmpipe"));
    for (const char* method : {"HEAD", "DELETE", "PATCH", "OPTIONS", "TRACE"}) {
        CRawResponse answer = RawExchange(
            server.Port(),
            RawRequest(method, "/api/glStats?" + call.Form(), call.Form(), Credentials()));
        ASSERT_TRUE(answer.ok) << method;
        EXPECT_EQ(answer.status, 405) << method;
        EXPECT_EQ(HeaderValue(answer, "Allow"), "GET, POST, PUT") << method;
        if (std::string(method) == "HEAD") {
            EXPECT_EQ(answer.body, "") << "an answer to HEAD has no body";
        }
    }
    EXPECT_TRUE(server.Reports().empty());
}

TEST_F(ApiServerHttp, RefusesReportsThatAreNotTheProgramsDocument) {
    // ReportDocument puts its argument into the JSON text unescaped, which is how the line feed,
    // "\q" and the lone surrogate reach the server. The cases that cut this string rely on it
    // ending in a quote and a brace: dropping one character reopens the object for a second
    // hostName, dropping two leaves the last string unterminated.
    const std::string good = ReportDocument("llvmpipe");
    const struct {
        const char* why;
        std::string document;
    } cases[] = {
        {"not JSON", "glVersion=4.5"},
        {"empty", ""},
        {"an empty object", "{}"},
        {"an array", "[" + good + "]"},
        {"text after the object", good + "x"},
        {"a member missing", "{\"glVersion\":\"4.5\",\"glRenderer\":\"x\"}"},
        {"a number where a string belongs",
         "{\"glVersion\":4.5,\"glRenderer\":\"\",\"glVendor\":\"\",\"glPlatform\":\"\","
         "\"glExtensions\":\"\",\"glPlatformExtensions\":\"\",\"hostName\":\"\"}"},
        {"a member twice", good.substr(0, good.size() - 1) + ",\"hostName\":\"other\"}"},
        {"unterminated string", good.substr(0, good.size() - 2)},
        {"raw line feed in a value", ReportDocument("line\nbreak")},
        {"bad escape", ReportDocument("\\q")},
        {"lone surrogate", ReportDocument("\\ud800")},
    };
    for (const auto& c : cases) {
        // Each broken document is signed as it stands, so the envelope passes and the answer is
        // 400 for the content rather than 401 for the signature.
        CRawResponse answer = Post("glStats", Signed("glStats", c.document).Form(), Credentials());
        ASSERT_TRUE(answer.ok) << c.why;
        EXPECT_EQ(answer.status, 400) << c.why << ": " << answer.body;
    }
    EXPECT_TRUE(server.Reports().empty());
    EXPECT_EQ(Post("glStats", Signed("glStats", good).Form(), Credentials()).status, 200);
}

TEST_F(ApiServerHttp, StoresDocumentsByteForByte) {
    // Each entry would be altered by a different shortcut: JSON escapes by decoding and writing
    // them again, quotes and SQL text by pasting them into a statement, bytes that are not valid
    // UTF-8 by a conversion, and "%41 + & =" by decoding the form twice. The last one has its own
    // spacing and member order, an extra member and a final line feed, which a parse and rewrite
    // would lose.
    const std::string documents[] = {
        ReportDocument("llvmpipe (LLVM 15.0.6, 256 bits)"),
        ReportDocument("say \\\"hi\\\" \\\\ back\\\\slash\\/ \\u00e9\\ud83d\\ude00"),
        ReportDocument("'); DROP TABLE reports; --"),
        ReportDocument("\\\" OR 1=1; DELETE FROM accounts WHERE '' = '"),
        ReportDocument("high \xe9\xff\x7f and %41 + & ="),
        "{ \"hostName\" : \"\", \"glPlatformExtensions\":\"\",\"glExtensions\":\"\","
        "\"glPlatform\":\"\",\"glVendor\":\"\",\"glRenderer\":\"\",\"glVersion\":\"\",\"extra\":"
        "\"\"}\n",
    };
    // Taken before the first report is sent, so that each receivedAt can be bounded by this time
    // and the time of the check. This works because the fixture's server runs without a clock
    // offset.
    const int64_t start = LocalNow();
    for (const std::string& document : documents) {
        CRawResponse answer = Post("glStats", Signed("glStats", document).Form(), Credentials());
        ASSERT_TRUE(answer.ok);
        EXPECT_EQ(answer.status, 200) << answer.body;
        EXPECT_NE(answer.body.find("stored"), std::string::npos) << answer.body;
    }
    // A GET carries the same document in its URL.
    CRawResponse answer = RawExchange(
        server.Port(), RawRequest("GET", "/api/glStats?" + Signed("glStats", documents[1]).Form(),
                                  "", Credentials()));
    EXPECT_EQ(answer.status, 200) << answer.body;

    std::vector<CReportRow> rows = server.Reports();
    // One row for each document plus one for the GET. The repeated document has to get a row of
    // its own, so equal reports must not be merged.
    ASSERT_EQ(rows.size(), std::size(documents) + 1);
    // The reports were sent one after another, each answered before the next, so row i belongs to
    // document i as long as Reports() lists rows in the order of arrival.
    for (size_t i = 0; i < std::size(documents); ++i) {
        EXPECT_EQ(rows[i].document, documents[i]) << "report " << i;
        EXPECT_EQ(rows[i].userName, server.User());
        EXPECT_GE(rows[i].receivedAt, start);
        EXPECT_LE(rows[i].receivedAt, LocalNow());
    }
    EXPECT_EQ(rows.back().document, documents[1]);
}

TEST_F(ApiServerHttp, StoresReportsUpToThePayloadLimit) {
    // Mesa's 4.5 context lists about 400 extensions: its form-encoded report
    // is over 11 KiB; the server takes up to 4 MiB.
    struct CSizeCase {
        size_t documentBytes;
        int status;
    };
    // The sizes are those of the filler alone; the document around it adds a little. Form encoding
    // leaves the letter x as one byte, so the request stays close to the given size: the 1 MiB
    // case is well below the limit and the 5 MiB case clearly above it.
    const CSizeCase cases[] = {
        {8 * 1024, 200},
        {64 * 1024, 200},
        {1024 * 1024, 200},
        {5 * 1024 * 1024, 413},  // above the server's own 4 MiB payload limit
    };
    // Counts the accepted reports. After a 413 the number of rows must still equal it, which shows
    // that no part of the oversized report was kept.
    size_t stored = 0;
    for (const CSizeCase& c : cases) {
        std::string document = ReportDocument("llvmpipe", std::string(c.documentBytes, 'x'));
        CRawResponse answer = Post("glStats", Signed("glStats", document).Form(), Credentials());
        ASSERT_TRUE(answer.ok) << c.documentBytes;
        EXPECT_EQ(answer.status, c.status) << c.documentBytes << ": " << answer.body;
        std::vector<CReportRow> rows = server.Reports();
        if (c.status == 200) {
            ++stored;
            ASSERT_EQ(rows.size(), stored);
            EXPECT_EQ(rows.back().document, document);
        } else {
            EXPECT_EQ(rows.size(), stored);
        }
    }
}

TEST_F(ApiServerHttp, ConcurrentReportsAreAllStored) {
    // The server answers on a pool of threads that share one database.
    constexpr int kThreads = 4;
    constexpr int kReportsEach = 2;
    std::vector<std::thread> threads;
    // Sized before the threads start, so it is not reallocated while they write. Each thread has
    // its own slots and no lock is needed: thread 3 with report 1 writes slot 3 * 2 + 1 = 7, the
    // last of eight. A slot whose request got no answer stays 0 and fails the check below.
    std::vector<int> statuses(kThreads * kReportsEach, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run; by
        // reference, two threads could take the same number and the same slots.
        threads.emplace_back([this, t, &statuses] {
            for (int r = 0; r < kReportsEach; ++r) {
                std::string document =
                    ReportDocument("thread " + std::to_string(t) + " report " + std::to_string(r));
                statuses[t * kReportsEach + r] =
                    Post("glStats", Signed("glStats", document).Form(), Credentials()).status;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int status : statuses) {
        EXPECT_EQ(status, 200);
    }
    // The eight texts all differ, so a set of eight means that each one arrived; a report stored
    // twice in place of a lost one would leave fewer.
    std::set<std::string> stored;
    for (const CReportRow& row : server.Reports()) {
        stored.insert(row.document);
    }
    EXPECT_EQ(stored.size(), static_cast<size_t>(kThreads * kReportsEach));
    EXPECT_EQ(stored.count(ReportDocument("thread 3 report 1")), 1u);
}

TEST_F(ApiServerHttp, RefusedReportsAreNotStored) {
    const std::string document = ReportDocument("llvmpipe");
    EXPECT_EQ(Post("glStats", Signed("glStats", document).Form(), BasicAuth(server.User(), "wrong"))
                  .status,
              401);
    EXPECT_EQ(Post("glStats", Signed("glStats", document).Form(), "").status, 401);
    // Despite its name this call does carry a hash, but one made with the wrong secret. The three
    // requests thus fail on the password, on missing credentials and on the signature, each with a
    // document that would otherwise be stored.
    CSignedCall unsigned_ = Signed("glStats", document);
    unsigned_.secret = "wrong";
    EXPECT_EQ(Post("glStats", unsigned_.Form(), Credentials()).status, 401);
    EXPECT_TRUE(server.Reports().empty());
}

TEST_F(ApiServerHttp, DatabaseHoldsNoPlainPassword) {
    const std::string password = "Plain-Text-Password-42";
    ASSERT_TRUE(server.AddAccount("carol", password));
    // The database file and the write-ahead log beside it.
    std::string content;
    // A recent commit may still be in the write-ahead log and not yet in the main file, so both
    // are searched. If the log does not exist, the stream stays closed and adds nothing to the
    // content.
    for (const std::string& path : {server.DatabasePath(), server.DatabasePath() + "-wal"}) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        content += bytes.str();
    }
    // Guards the two searches that follow: they would also pass on an empty or unreadable file, so
    // a value that must be present is looked for first.
    ASSERT_NE(content.find("carol"), std::string::npos) << "the search itself works";
    EXPECT_EQ(content.find(password), std::string::npos);
    EXPECT_EQ(content.find(server.Password()), std::string::npos);
    // The account works with this password, so its absence from the files is not due to the
    // account having been stored wrongly.
    EXPECT_EQ(Post("login", Signed("login", "{}").Form(), BasicAuth("carol", password)).status,
              200);
}

TEST_F(ApiServerHttp, LogNamesRequestsButNoSecret) {
    // One call serves all three requests, so the signature searched for below is the very one that
    // was sent; a new call could have another timestamp and with it another hash.
    CSignedCall call = Signed("login", "{}");
    EXPECT_EQ(Post("login", call.Form(), Credentials()).status, 200);
    EXPECT_EQ(Post("login", call.Form(), BasicAuth(server.User(), "wrong")).status, 401);
    // Here the key and the hash travel in the URL. The log must still name the path, which is
    // checked below, but without the query behind it.
    RawExchange(server.Port(), RawRequest("GET", "/api/login?" + call.Form(), "", Credentials()));
    std::string log = server.Log();
    EXPECT_NE(log.find("POST /api/login 200"), std::string::npos) << log;
    EXPECT_NE(log.find("POST /api/login 401"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /api/login 200"), std::string::npos) << log;
    // The Base64 entry is the credential as it stands in the Authorization header, which a search
    // for the plain password would not find. The user name alone is not among the secrets.
    const std::string secrets[] = {server.AppKey(), server.Secret(), server.Password(),
                                   Base64(server.User() + ":" + server.Password()),
                                   call.Signature()};
    for (const std::string& secret : secrets) {
        EXPECT_EQ(log.find(secret), std::string::npos) << "logged: " << secret;
    }
}

TEST_F(ApiServerHttp, StopsCleanlyOnTerm) {
    // Runs beside the fixture's server on the same database. Port 0 lets the system choose a free
    // port, so the two do not collide, and the port has to be read from the first line of output.
    CChildProcess second;
    ASSERT_TRUE(
        second.Start({CReferenceServer::BinaryPath(), "serve", "--db", server.DatabasePath(),
                      "--port", "0", "--hash-iterations", std::to_string(kTestHashIterations)},
                     server.Folder() + "/second.log"));
    std::string line;
    ASSERT_TRUE(second.ReadLine(line, kStartMs));
    // Takes the digits after the last colon, so a colon earlier in the line does no harm:
    // "host:41234" gives 41234, and atoi stops at the first character that is no digit. Without a
    // colon, npos + 1 wraps to 0 and the whole line is parsed.
    int port = std::atoi(line.c_str() + line.rfind(':') + 1);
    CRawResponse answer =
        RawExchange(port, RawRequest("GET", "/api/?timeCheck=" + std::to_string(LocalNow()), ""));
    // An answer proves that the server is already serving, so the stop that follows meets it in
    // normal operation, unlike the third process below.
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(second.Stop(kStopMs), 0);

    // A signal right after the address line, before the server may have
    // begun to listen, stops it as well.
    CChildProcess third;
    ASSERT_TRUE(
        third.Start({CReferenceServer::BinaryPath(), "serve", "--db", server.DatabasePath(),
                     "--port", "0", "--hash-iterations", std::to_string(kTestHashIterations)},
                    server.Folder() + "/third.log"));
    ASSERT_TRUE(third.ReadLine(line, kStartMs));
    EXPECT_EQ(third.Stop(kStopMs), 0);
}

// The stop closes the listener while connections keep arriving, so that an
// accept is being finished or begun at that moment: the server still ends
// with status 0, never by a crash. Each round is one chance to meet that
// moment; the connections come as fast as the machine makes them.
TEST_F(ApiServerHttp, StopsCleanlyOnTermWhileConnectionsArrive) {
    constexpr int kRounds = 16;
    // Enough connections to show that the client's stream is under way before the stop is sent.
    constexpr int kConnectionsBeforeTheStop = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CChildProcess child;
        ASSERT_TRUE(child.Start({CReferenceServer::BinaryPath(), "serve", "--db",
                                 server.DatabasePath(), "--port", "0", "--hash-iterations",
                                 std::to_string(kTestHashIterations)},
                                server.Folder() + "/round.log"));
        std::string line;
        ASSERT_TRUE(child.ReadLine(line, kStartMs));
        const int port = std::atoi(line.c_str() + line.rfind(':') + 1);
        // These three are shared by the client thread and this one, hence atomic: made tells this
        // thread when to stop the server, stop ends the client, and refused reports that the
        // client has given up.
        std::atomic<int> made{0};
        std::atomic<bool> stop{false};
        std::atomic<bool> refused{false};
        std::thread client([&] {
            while (!stop) {
                // Sends nothing and is destroyed at the end of each pass, so the client holds one
                // connection at a time and goes straight on to the next.
                CRawConnection connection(port);
                if (!connection.Ok()) {
                    // Once the listener has closed, failing to connect is the expected end of the
                    // client and not an error of the test.
                    refused = true;
                    break;
                }
                ++made;
            }
        });
        // The check of refused keeps this from spinning without end when the server goes away
        // before the count is reached, since made then no longer grows.
        while (made < kConnectionsBeforeTheStop && !refused) {
            std::this_thread::yield();
        }
        // The client is told to finish only after this returns, so connections go on arriving
        // throughout the shutdown. Setting the flag earlier would take away the overlap this test
        // is about.
        const int status = child.Stop(kStopMs);
        stop = true;
        // Must come before the end of the round: the thread uses locals of this scope by
        // reference, and destroying a std::thread that has not been joined ends the whole program.
        // For the same reason, no ASSERT, which returns at once, may stand between the start of
        // the thread and this line.
        client.join();
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
