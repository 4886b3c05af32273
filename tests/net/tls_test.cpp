// https: the server is verified before anything of the caller's is sent,
// every refusal says why, a change of scheme is a change of origin, and
// credentials never fall back from https to plain http. (The framing,
// redirect, streaming and time-limit tests run once more over TLS through
// the "OverTls." entries of CTest.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/http_request.h"
#include "tests/net/capture.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_certificates.h"

namespace {

const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// Pairs the certificate with its own key from the shared set, ready to hand to a scripted server.
CServerIdentity Identity(ETestCertificate kind) {
    const CTestCertificates& files = CTestCertificates::Shared();
    return {files.CertificateFile(kind), files.KeyFile(kind)};
}

std::string HttpsUrl(const std::string& host, const CScriptedServer& server) {
    return "https://" + host + ":" + std::to_string(server.Port()) + "/api/login";
}

TEST(TlsTest, TheServerIsVerifiedBeforeAnythingIsSent) {
    const CTestCertificates& files = CTestCertificates::Shared();
    // Rows differ from the good ones in as little as possible: the wrong-name, expired and
    // unknown-authority rows change the certificate or the host and keep the right CA file, while
    // the last two keep the good certificate and change only the CA file. The reported failure
    // therefore points at one cause.
    const struct {
        const char* name;
        ETestCertificate certificate;
        const char* host;
        std::string caFile;
        EHttpFailure failure;
    } kCases[] = {
        {"good, by name", ETestCertificate::kGood, "localhost", files.CaFile(),
         EHttpFailure::kNone},
        {"good, by address", ETestCertificate::kGood, "127.0.0.1", files.CaFile(),
         EHttpFailure::kNone},
        {"address certificate", ETestCertificate::kIp, "127.0.0.1", files.CaFile(),
         EHttpFailure::kNone},
        {"address certificate asked by name", ETestCertificate::kIp, "localhost", files.CaFile(),
         EHttpFailure::kCertificateWrongName},
        {"another name", ETestCertificate::kOtherName, "localhost", files.CaFile(),
         EHttpFailure::kCertificateWrongName},
        {"expired", ETestCertificate::kExpired, "localhost", files.CaFile(),
         EHttpFailure::kCertificateExpired},
        {"signed by an unknown authority", ETestCertificate::kUntrusted, "localhost",
         files.CaFile(), EHttpFailure::kCertificateUntrusted},
        {"the test CA not given", ETestCertificate::kGood, "localhost", "",
         EHttpFailure::kCertificateUntrusted},
        {"the CA file missing", ETestCertificate::kGood, "localhost",
         files.Folder() + "/no-such-ca.pem", EHttpFailure::kCaFileUnreadable},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CScriptedServer server({CScript(kOk)}, Identity(c.certificate));
        CHTTPRequest request;
        request.caFile = c.caFile;
        // Credentials and a request body are set in the refused cases too, so there is something
        // that must not reach the server.
        request.SetCredentials("player", "secret");
        const CCaptured log =
            CaptureDiagnostics([&] { request.Execute(HttpsUrl(c.host, server), "data=1"); });
        EXPECT_EQ(request.failure, c.failure);
        // The request outlives server.Wait() here, so its connection is closed by hand first.
        request.client.Close();
        server.Wait();
        const std::vector<CRecordedRequest> requests = server.Requests();
        if (c.failure == EHttpFailure::kNone) {
            EXPECT_EQ(request.status, 200);
            EXPECT_EQ(request.BodyText(), "ok");
            // An ASSERT, because the lines below index the first request and must not run on an
            // empty list.
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].requestLine, "POST /api/login HTTP/1.1");
            // The parentheses matter: `c.host` is a plain char pointer, so ":" has to become a
            // std::string before the two can be joined. The port belongs in Host because it is not
            // the default one for https.
            EXPECT_EQ(requests[0].Header("Host"), c.host + (":" + std::to_string(server.Port())));
            continue;
        }
        // Status 0 means no response was read; the reason is in `failure` and, in words, in the
        // log line checked next.
        EXPECT_EQ(request.status, 0);
        EXPECT_NE(log.err.find(std::string("Failed: ") + DescribeFailure(c.failure) + "\n"),
                  std::string::npos)
            << log.err;
        EXPECT_EQ(log.err.find("Request:"), std::string::npos) << "nothing composed or sent";
        // A refused certificate ends the handshake: the server reads no request.
        for (const CRecordedRequest& seen : requests) {
            // A connection that broke off in the handshake may be recorded with no text. The loop
            // accepts that as well as no record at all.
            EXPECT_EQ(seen.text, "");
        }
    }
}

// Covers a peer that answers the handshake with something other than TLS and one that does not
// answer. The first fails on the bytes received, the second only when the wait runs out.
TEST(TlsTest, AServerThatSpeaksNoTlsIsRefused) {
    const struct {
        const char* name;
        std::vector<std::string> packets;  // then the server holds the connection
        EHttpFailure failure;
    } kCases[] = {
        {"plain HTTP on the https port",
         {"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"},
         EHttpFailure::kSecureConnectionFailed},
        {"silent", {}, EHttpFailure::kNoAnswer},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CScript script;
        script.packets = c.packets;
        // The client opens with a TLS handshake message, not an HTTP request, so the server must
        // send its packets without waiting to read one.
        script.readRequest = false;
        CScriptedServer server({script}, CServerIdentity());
        CHTTPRequest request;
        // Bounds the silent case: the idle limit applies during the handshake too, and its end is
        // reported as kNoAnswer.
        request.limits.idleMs = 500;
        request.caFile = CTestCertificates::Shared().CaFile();
        CaptureDiagnostics([&] { request.Execute(HttpsUrl("localhost", server), ""); });
        EXPECT_EQ(request.failure, c.failure);
        EXPECT_EQ(request.status, 0);
        request.client.Close();
        server.Wait();
    }
}

// A move between http and https is a move to another origin: neither the
// password nor the cookies follow; and from https, a password never falls
// back to plain http.
TEST(TlsTest, AChangeOfSchemeIsAnotherOrigin) {
    const CTestCertificates& files = CTestCertificates::Shared();
    // The https server is built first because its URL goes into the Location header of the plain
    // one.
    CScriptedServer secure({CScript(kOk)}, Identity(ETestCertificate::kGood));
    CScriptedServer plain({CScript("HTTP/1.1 301 Moved\r\nSet-Cookie: sid=1\r\nLocation: " +
                                   secure.Url("/to") + "\r\nContent-Length: 0\r\n\r\n")},
                          CServerIdentity());
    {
        CHTTPRequest request;
        request.caFile = files.CaFile();
        request.SetCredentials("player", "secret");
        CaptureDiagnostics([&] { request.Execute(plain.Url("/from"), ""); });
        EXPECT_EQ(request.status, 200);
        EXPECT_EQ(request.BodyText(), "ok");
        request.client.Close();
    }
    // Both servers are waited for before their recorded requests are read.
    plain.Wait();
    secure.Wait();
    ASSERT_EQ(plain.Requests().size(), 1u);
    ASSERT_EQ(secure.Requests().size(), 1u);
    // Shows that the password did go to the first origin, so its absence from the second request
    // is due to the redirect and not to credentials that were never used.
    EXPECT_TRUE(plain.Requests()[0].HasHeader("Authorization"));
    EXPECT_EQ(secure.Requests()[0].requestLine, "GET /to HTTP/1.1");
    EXPECT_FALSE(secure.Requests()[0].HasHeader("Authorization"));
    // The redirect set sid=1, so a cookie was there to be carried over.
    EXPECT_FALSE(secure.Requests()[0].HasHeader("Cookie"));

    // The same redirect from https to http runs twice, and only the credentials differ: with a
    // password it is refused, without one it is followed.
    for (const bool withPassword : {true, false}) {
        SCOPED_TRACE(withPassword ? "with a password" : "without one");
        // A responder, which waits for no connection at the end.
        CScriptedServer target([](const CRecordedRequest&, size_t) { return CScript(kOk); },
                               CServerIdentity());
        // The 307 carries a body of its own, "here", which tells it apart from the target's "ok"
        // when the redirect response becomes the result.
        CScriptedServer origin({CScript("HTTP/1.1 307 Moved\r\nLocation: " + target.Url("/plain") +
                                        "\r\nContent-Length: 4\r\n\r\nhere")},
                               Identity(ETestCertificate::kGood));
        CHTTPRequest request;
        request.caFile = files.CaFile();
        if (withPassword) {
            request.SetCredentials("player", "secret");
        }
        const CCaptured log =
            CaptureDiagnostics([&] { request.Execute(origin.Url("/secure"), ""); });
        request.client.Close();
        origin.Wait();
        target.Wait();
        if (withPassword) {
            EXPECT_EQ(request.status, 307) << "the redirect response is the result";
            EXPECT_EQ(request.BodyText(), "here");
            EXPECT_NE(log.err.find("Redirect not followed: "), std::string::npos);
            // Refusing means not even connecting, which is stronger than leaving out the
            // Authorization header.
            EXPECT_EQ(target.Connections(), 0u);
        } else {
            EXPECT_EQ(request.status, 200);
            EXPECT_EQ(target.Connections(), 1u);
        }
    }
}

TEST(TlsTest, APasswordOverPlainHttpToAnotherMachineIsWarnedAboutOnce) {
    // The warning comes before any connection: the host need not exist.
    const std::string remote = "http://gloamtest-remote.invalid/api/";
    CHTTPRequest request;
    // Runs before SetCredentials on the same URL, which shows that plain http alone does not set
    // off the warning.
    const CCaptured withoutPassword = CaptureDiagnostics([&] { request.Execute(remote, ""); });
    request.SetCredentials("player", "secret");
    // Loopback: the password never leaves the machine.
    const CCaptured loopback =
        CaptureDiagnostics([&] { request.Execute("http://localhost:1/", ""); });
    // The order of these calls is part of the test. The warning comes once per process, so the two
    // requests that must stay quiet run first, and an earlier request in the same process that had
    // already set it off for this host would leave nothing for `first` to find.
    const CCaptured first = CaptureDiagnostics([&] { request.Execute(remote, ""); });
    const CCaptured second = CaptureDiagnostics([&] { request.Execute(remote, ""); });
    EXPECT_EQ(withoutPassword.err.find("Warning"), std::string::npos);
    EXPECT_EQ(loopback.err.find("Warning"), std::string::npos);
    EXPECT_NE(first.err.find("Warning: the password travels unencrypted (plain http) to "
                             "gloamtest-remote.invalid\n"),
              std::string::npos)
        << first.err;
    EXPECT_EQ(second.err.find("Warning"), std::string::npos) << "once per process";
}

}  // namespace
