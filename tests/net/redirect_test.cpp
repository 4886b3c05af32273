// Redirects: which statuses are followed and with what request, relative
// targets, credentials kept from other servers, the bound on a chain, and
// the cases where the redirect response itself is the result.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/http_request.h"
#include "tests/net/capture.h"
#include "tests/support/closed_port.h"
#include "tests/support/scripted_server.h"

namespace {

// Plays scripted answers to a real CHTTPRequest over loopback and checks both ends: the status,
// body, failure and cookies the request object is left with, and the requests the servers
// recorded. Answer and Redirect build the bytes, and a CScriptedServer hands one script to each
// connection in order, so the position of a script decides which hop receives it, whatever path
// was asked for. Scripts without closeAfter keep their connection open until the client closes it.
// Tests that inspect the recorded requests therefore end the client's connection first, then call
// Wait(), then read Requests().
const std::string kDone = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone";

// With closeAfter left false the client has to find the end of the body from Content-Length,
// because the server does not signal it by closing.
CScript Answer(const std::vector<std::string>& packets, bool closeAfter = false) {
    CScript script;
    script.packets = packets;
    script.closeAfter = closeAfter;
    return script;
}

// The length counts the body alone, so a placeholder in `location` that the server replaces later
// does not upset it. An empty body gives "Content-Length: 0", which is still a response of known
// length.
std::string Redirect(int status, const std::string& location, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(RedirectTest, FollowsMovedSeeOtherAndTemporaryWithTheRightBody) {
    // 301 and 307 repeat the request body, 303 drops it; the method stays
    // what the object says (a method set to "post" keeps POST without body).
    const struct {
        int status;
        // Goes into request.method. Empty leaves the choice to the request: the cases expect POST
        // while a body is sent and GET once 303 has dropped it.
        const char* method;
        const char* secondLine;
        const char* secondBody;
    } kCases[] = {
        {301, "", "POST /next HTTP/1.1", "q=1"},
        {307, "", "POST /next HTTP/1.1", "q=1"},
        {303, "", "GET /next HTTP/1.1", ""},
        {303, "post", "POST /next HTTP/1.1", ""},
    };
    // The redirect body is larger than one read and arrives in pieces; it
    // must be skipped, not delivered.
    const std::string skipped(3000, 's');
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.method);
        const std::string moved = Redirect(c.status, "/next", skipped);
        // The redirect is 3061 bytes: a 61-byte head and 3000 of body. The cuts give packets of
        // 40, 1460 and 1561 bytes, the first ending after "Con" of Content-Length, so the head
        // itself is also split.
        CScriptedServer server({Answer(SplitAt(moved, {40, 1500})), Answer({kDone})});
        CHTTPRequest request;
        request.method = c.method;
        request.SetCredentials("u", "p");
        request.SetHeader("X-Only-First", "1");
        const CCaptured log =
            CaptureDiagnostics([&] { request.Execute(server.Url("/start"), "q=1"); });
        EXPECT_EQ(request.status, 200);
        EXPECT_EQ(request.BodyText(), "done");
        EXPECT_TRUE(request.finished);
        // The newline after the URL makes the match cover the whole target, not just a prefix of a
        // longer one.
        EXPECT_NE(log.err.find("Loading: " + server.Url("/next") + "\n"), std::string::npos);
        // The last script holds its connection until the client closes it or kHoldMs passes, so
        // closing here lets Wait() return without sitting out the hold.
        request.client.Close();
        server.Wait();
        const std::vector<CRecordedRequest> requests = server.Requests();
        // Has to be fatal, since the checks below index requests[1].
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].requestLine, c.secondLine);
        EXPECT_EQ(requests[1].body, c.secondBody);
        EXPECT_NE(
            requests[1].text.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"),
            std::string::npos);
        // "dTpw" is the Base64 form of "u:p", the user and password set above.
        EXPECT_NE(requests[1].text.find("\r\nAuthorization: Basic dTpw\r\n"), std::string::npos)
            << "same server: credentials go along";
        EXPECT_EQ(requests[1].text.find("X-Only-First"), std::string::npos)
            << "the caller's headers were for the first request only";
    }
}

TEST(RedirectTest, RelativeTargetsStayOnTheSameHostAndPort) {
    const struct {
        // Resolved against /dir/page: "/top" replaces the whole path, while "sibling?x=1" replaces
        // only the last segment, "page", and so keeps /dir/.
        const char* location;
        const char* secondLine;
    } kCases[] = {
        {"/top", "GET /top HTTP/1.1"},
        {"sibling?x=1", "GET /dir/sibling?x=1 HTTP/1.1"},
    };
    for (const auto& c : kCases) {
        CScriptedServer server({Answer({Redirect(301, c.location, "")}), Answer({kDone})});
        CHTTPRequest request;
        CaptureDiagnostics([&] { request.Execute(server.Url("/dir/page"), ""); });
        EXPECT_EQ(request.status, 200) << c.location;
        request.client.Close();
        server.Wait();
        // The request line holds only a path; what shows that host and port were kept is that this
        // one server recorded both requests.
        ASSERT_EQ(server.Requests().size(), 2u) << c.location;
        EXPECT_EQ(server.Requests()[1].requestLine, c.secondLine);
    }
}

TEST(RedirectTest, CredentialsAndCookiesStayWithTheFirstServer) {
    // Another port, or another host name for the same machine, is another
    // server: it gets neither the Authorization line nor the cookies.
    CScriptedServer other({Answer({kDone})});
    // Written out by hand because Redirect() has no place for the Set-Cookie line. `other` is
    // constructed first so that its port is known here.
    const std::string movedAway =
        "HTTP/1.1 301 Moved\r\nSet-Cookie: sid=42\r\nLocation: " + other.Url("/there") +
        "\r\nContent-Length: 0\r\n\r\n";
    CScriptedServer first({Answer({movedAway})});
    {
        // The request lives only in this block, so it is gone before the Wait() calls below and
        // needs no explicit client.Close().
        CHTTPRequest request;
        request.SetCredentials("u", "p");
        CaptureDiagnostics([&] { request.Execute(first.Url("/here"), ""); });
        EXPECT_EQ(request.status, 200);
        EXPECT_EQ(request.BodyText(), "done");
        CUrlParts firstParts;
        ASSERT_TRUE(SplitUrl(first.Url(), firstParts));
        // The cookie came with the redirect, not with the final answer, and must still be stored
        // under the first server's origin. Find() gives a pointer, so this check has to stop the
        // test before the next line dereferences it.
        ASSERT_NE(request.cookies.Find(OriginKey(firstParts), "sid"), nullptr);
        EXPECT_EQ(*request.cookies.Find(OriginKey(firstParts), "sid"), "42");
    }
    first.Wait();
    other.Wait();
    ASSERT_EQ(first.Requests().size(), 1u);
    ASSERT_EQ(other.Requests().size(), 1u);
    // Shows that credentials were sent at all; without it, their absence at the other server would
    // prove nothing.
    EXPECT_NE(first.Requests()[0].text.find("Authorization: Basic"), std::string::npos);
    EXPECT_EQ(other.Requests()[0].text.find("Authorization"), std::string::npos);
    EXPECT_EQ(other.Requests()[0].text.find("Cookie"), std::string::npos);

    // The port is a placeholder because it is not known until the server exists. Both names reach
    // the same listener, so one server with two scripts plays both origins.
    const std::string byName = "${SCHEME}://localhost:${PORT}/n";
    CScriptedServer same({Answer({Redirect(307, byName, "")}), Answer({kDone})});
    {
        CHTTPRequest request;
        request.SetCredentials("u", "p");
        CUrlParts sameParts;
        ASSERT_TRUE(SplitUrl(same.Url(), sameParts));
        // Puts the cookie in place before the exchange, so the first hop must send it and the
        // second must leave it out.
        request.cookies.Store(OriginKey(sameParts), "sid=42", 0);
        CaptureDiagnostics([&] { request.Execute(same.Url("/m"), ""); });
        EXPECT_EQ(request.status, 200);
    }
    same.Wait();
    ASSERT_EQ(same.Requests().size(), 2u);
    EXPECT_NE(same.Requests()[0].text.find("Authorization: Basic"), std::string::npos);
    EXPECT_NE(same.Requests()[0].text.find("Cookie: sid=42"), std::string::npos);
    EXPECT_EQ(same.Requests()[1].text.find("Authorization"), std::string::npos);
    EXPECT_EQ(same.Requests()[1].text.find("Cookie"), std::string::npos);
    // Confirms that the second hop really went out under the other name.
    EXPECT_NE(same.Requests()[1].text.find("Host: localhost:"), std::string::npos);
}

TEST(RedirectTest, ARedirectWhoseConnectionBreaksIsStillFollowed) {
    CScript reset = Answer({"HTTP/1.1 301 Moved\r\nLocation: /next\r\nContent-Length: 5000\r\n\r\n",
                            std::string(100, 's')});
    // The head promises 5000 bytes and only 100 arrive before the reset. The Location line is
    // complete by then, which is all that following it needs.
    reset.resetAfter = true;
    CScriptedServer server({reset, Answer({kDone})});
    CHTTPRequest request;
    CaptureDiagnostics([&] { request.Execute(server.Url("/old"), ""); });
    EXPECT_EQ(request.status, 200);
    EXPECT_EQ(request.BodyText(), "done");
    EXPECT_TRUE(request.finished);
    EXPECT_EQ(server.Connections(), 2u);
}

// The redirect's connection is closed for the next hop's, so its body is
// never waited for: a body that stalls costs no idle limit. The first server
// holds its connection open for CScriptedServer::kHoldMs; a client that
// waited for the body would see it close only then.
TEST(RedirectTest, AStalledRedirectBodyIsNotWaitedFor) {
    const struct {
        const char* name;
        std::string bodyPart;
    } kCases[] = {{"no byte of the body", ""}, {"part of the body", std::string(10, 's')}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CScriptedServer next({Answer({kDone})});
        CScriptedServer first({Answer({"HTTP/1.1 301 Moved\r\nLocation: " + next.Url("/next") +
                                           "\r\nContent-Length: 1000\r\n\r\n",
                                       c.bodyPart})});
        CHTTPRequest request;
        // Twice the 30-second bound checked below, so a client that sat out the idle limit would
        // clearly fail.
        request.limits.idleMs = 60 * 1000;
        const auto started = std::chrono::steady_clock::now();
        CaptureDiagnostics([&] { request.Execute(first.Url("/old"), ""); });
        const auto elapsed = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(request.status, 200);
        EXPECT_EQ(request.BodyText(), "done");
        EXPECT_TRUE(request.finished);
        EXPECT_LT(elapsed, std::chrono::seconds(30)) << "the idle limit was waited for";
        first.Wait();
        // The elapsed time alone would not catch a client that waits for the body: the server
        // gives up after its 5-second hold, well under 30 seconds. This check does, as it needs
        // the client to have closed first.
        EXPECT_EQ(first.ClientClosed(), std::vector<bool>{true})
            << "the client closed the redirect's connection instead of reading its body";
        request.client.Close();
        next.Wait();
    }
}

TEST(RedirectTest, ChainsAndLoopsEndAfterTenRedirects) {
    // Ten redirects are followed; the eleventh redirect response is the
    // result. A twelfth script would answer 200 if the client went on.
    const struct {
        const char* name;
        bool loop;
    } kCases[] = {{"chain", false}, {"loop", true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<CScript> scripts;
        // Runs from 0 to kMaxRedirects inclusive, one redirect more than may be followed. With a
        // limit of 10 that is 11 redirects: script 0 answers /r0 and points to /r1, script 10
        // points to /r11.
        for (int i = 0; i <= kMaxRedirects; ++i) {
            const std::string target = c.loop ? "/loop" : "/r" + std::to_string(i + 1);
            // The numbered body tells which response was kept, even in the loop, where the
            // Location is the same each time.
            scripts.push_back(Answer({Redirect(301, target, "hop" + std::to_string(i))}));
        }
        scripts.push_back(Answer({kDone}));
        CScriptedServer server(scripts);
        CHTTPRequest request;
        CaptureDiagnostics([&] { request.Execute(server.Url(c.loop ? "/loop" : "/r0"), ""); });
        EXPECT_EQ(request.status, 301);
        EXPECT_EQ(request.BodyText(), "hop" + std::to_string(kMaxRedirects));
        // The first request plus ten followed redirects make 11 connections, so the 200 script is
        // left unused.
        EXPECT_EQ(server.Connections(), static_cast<size_t>(kMaxRedirects + 1));
        // "/r11" is written out for a limit of 10, unlike the checks above, which follow
        // kMaxRedirects.
        EXPECT_EQ(request.responseHeaders["location"], c.loop ? "/loop" : "/r11");
    }
}

TEST(RedirectTest, RedirectsThatCannotBeFollowedAreTheResult) {
    const CClosedPort closed;
    const struct {
        const char* name;
        std::string response;
        // True only for the response without a length, whose body can end only when the connection
        // closes.
        bool closeAfter;
        int32_t status;
        const char* body;
        // Compared with the whole of standard output, so the cases with an empty string also
        // require that nothing is printed.
        const char* out;
    } kCases[] = {
        {"no length", "HTTP/1.1 301 Moved\r\nLocation: /x\r\n\r\nmoved body", true, 301,
         "moved body", "HELP!!! redir on unspecified len\n"},
        {"no location", "HTTP/1.1 307 Moved\r\nContent-Length: 2\r\n\r\nno", false, 307, "no", ""},
        {"empty location", "HTTP/1.1 303 Moved\r\nLocation: \r\nContent-Length: 2\r\n\r\nno", false,
         303, "no", ""},
        {"control bytes in the location",
         "HTTP/1.1 301 Moved\r\nLocation: /x\rX-Injected: 1\r\nContent-Length: 2\r\n\r\nno", false,
         301, "no", ""},
        {"a scheme the client does not speak",
         "HTTP/1.1 301 Moved\r\nLocation: ftp://127.0.0.1/\r\nContent-Length: 2\r\n\r\nno", false,
         301, "no", ""},
        {"user information in the location",
         "HTTP/1.1 307 Moved\r\nLocation: http://u:p@127.0.0.1:${PORT}/\r\nContent-Length: "
         "2\r\n\r\nno",
         false, 307, "no", ""},
        {"a target that refuses the connection",
         "HTTP/1.1 301 Moved\r\nLocation: " + closed.Url() +
             "\r\nContent-Length: 9\r\n\r\nstay here",
         false, 301, "stay here", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CScriptedServer server({Answer({c.response}, c.closeAfter)});
        CHTTPRequest request;
        const CCaptured log = CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
        EXPECT_EQ(request.status, c.status);
        EXPECT_EQ(request.BodyText(), c.body);
        EXPECT_TRUE(request.finished);
        // Holds for the refused target too: the failed connection attempt must not replace the
        // redirect's status and body or leave a failure reason behind.
        EXPECT_EQ(request.failure, EHttpFailure::kNone);
        EXPECT_EQ(log.out, c.out);
        EXPECT_EQ(server.Connections(), 1u);
    }
}

// A → B → A, where B is the same server under another host name (another
// origin): the cookie B sets stays B's, and A gets back only its own, in
// this exchange and in later ones on the same object.
TEST(RedirectTest, CookiesStayWithTheOriginThatSetThem) {
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    // In connection order: /a on A, /b on B, /back on A, then /later on A. The first Execute uses
    // up three scripts and the second takes the fourth.
    CScriptedServer server(
        {Answer({"HTTP/1.1 301 Moved\r\nSet-Cookie: sid=from-a\r\n"
                 "Location: ${SCHEME}://localhost:${PORT}/b\r\nContent-Length: 0\r\n\r\n"}),
         Answer({"HTTP/1.1 301 Moved\r\nSet-Cookie: sid=from-b\r\n"
                 "Location: ${SCHEME}://127.0.0.1:${PORT}/back\r\nContent-Length: 0\r\n\r\n"}),
         Answer({ok}), Answer({ok})});
    CHTTPRequest request;
    request.SetCredentials("u", "p");
    CaptureDiagnostics([&] {
        request.Execute(server.Url("/a"), "");
        // Cookies and credentials must outlast this call, since the checks on sent[3] expect both.
        request.ClearHeaders();
        request.Execute(server.Url("/later"), "");
    });
    EXPECT_EQ(request.status, 200);
    request.client.Close();
    server.Wait();
    std::vector<std::string> sent;
    for (const CRecordedRequest& received : server.Requests()) {
        sent.push_back(received.text);
    }
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1].find("Cookie"), std::string::npos) << "B has no cookie of its own yet";
    EXPECT_EQ(sent[1].find("Authorization"), std::string::npos);
    // Index 2 is the return to A within the chain, index 3 the later exchange.
    for (size_t i : {2, 3}) {
        // Matching the line from break to break, with the "; " that follows the cookie, rules out
        // a second cookie beside it.
        EXPECT_NE(sent[i].find("\r\nCookie: sid=from-a; \r\n"), std::string::npos) << sent[i];
        EXPECT_EQ(sent[i].find("from-b"), std::string::npos) << sent[i];
        // Credentials are held back for the hop to B only and are sent again once the chain is
        // back at A.
        EXPECT_NE(sent[i].find("Authorization: Basic"), std::string::npos) << sent[i];
    }
}

}  // namespace
