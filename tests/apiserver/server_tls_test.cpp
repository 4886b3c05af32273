// The real server over HTTPS with the test certificates: the same answers
// as over plain HTTP, close_notify after the last one, old protocols
// refused, and clients that fail the handshake or speak plain HTTP to it
// dropped while everyone else is served.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/apiserver/server_fixture.h"
#include "tests/support/slow_build.h"
#include "tests/support/tls_client.h"

namespace {

// The server's head deadline as its README states it; a connection that
// has not sent a request head by then is closed by it; the margin beyond it
// only covers a slow build on a busy machine.
constexpr int kHeadDeadlineSeconds = 10;
constexpr int kDroppedWithinMs = kHeadDeadlineSeconds * 1000 + ScaledMs(20000);

CReferenceServerOptions TlsServer() {
    CReferenceServerOptions options;
    options.tlsCertificate = ETestCertificate::kGood;
    return options;
}

// A client that trusts the test CA and checks the name "localhost".
CTlsClientOptions TrustingClient() {
    CTlsClientOptions options;
    options.caFile = CTestCertificates::Shared().CaFile();
    return options;
}

class ApiServerTls : public ApiServerFixture {
  protected:
    ApiServerTls() : ApiServerFixture(TlsServer()) {}

    // One verified exchange; the answer must end with close_notify.
    CRawResponse Exchange(const std::string& request) const {
        CTlsExchange exchange = TlsExchange(server.Port(), request, TrustingClient());
        EXPECT_TRUE(exchange.handshakeDone) << exchange.failure;
        EXPECT_TRUE(exchange.protocol == "TLSv1.2" || exchange.protocol == "TLSv1.3")
            << exchange.protocol;
        EXPECT_TRUE(exchange.closeNotify) << "the answer ended without close_notify";
        return ParseRawResponse(exchange.received);
    }
};

TEST_F(ApiServerTls, AnswersAsOverPlainHttp) {
    const std::string report = ReportDocument("llvmpipe (LLVM 15.0.6, 256 bits)");
    struct Case {
        const char* why;
        std::string request;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"a signed login",
         RawRequest("POST", "/api/login", Signed("login", "{}").Form(), Credentials()), 200, ""},
        {"a wrong password",
         RawRequest("POST", "/api/login", Signed("login", "{}").Form(),
                    BasicAuth(server.User(), "wrong")),
         401, ""},
        {"a report",
         RawRequest("POST", "/api/glStats", Signed("glStats", report).Form(), Credentials()), 200,
         "Thank you! Report 1 stored."},
        {"an unknown path", RawRequest("GET", "/nothing", ""), 404, "not found"},
        // Refused on the declared length alone, before any body is read.
        {"a body beyond the limit",
         "POST /api/glStats HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5000000\r\n\r\n", 413,
         "request body too large"},
    };
    for (const Case& c : cases) {
        CRawResponse answer = Exchange(c.request);
        ASSERT_TRUE(answer.ok) << c.why;
        EXPECT_EQ(answer.status, c.status) << c.why << ": " << answer.body;
        if (!c.body.empty()) {
            EXPECT_EQ(answer.body, c.body) << c.why;
        }
    }
    std::vector<CReportRow> reports = server.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].document, report);
    EXPECT_EQ(reports[0].userName, server.User());
}

TEST_F(ApiServerTls, KeepsTheConnectionForTheNextRequest) {
    CTlsConnection connection;
    ASSERT_TRUE(connection.Connect(server.Port(), TrustingClient())) << connection.Failure();
    ASSERT_TRUE(connection.Send("GET /first HTTP/1.1\r\nHost: localhost\r\n\r\n" +
                                RawRequest("GET", "/second", "")));
    bool closeNotify = false;
    std::string received = connection.ReadToEnd(closeNotify);
    EXPECT_TRUE(closeNotify);
    size_t second = received.find("HTTP/1.1 404", 1);
    ASSERT_NE(second, std::string::npos) << received;
    CRawResponse first = ParseRawResponse(received.substr(0, second));
    EXPECT_EQ(first.status, 404);
    EXPECT_EQ(HeaderValue(first, "Connection"), "") << "kept open";
    EXPECT_EQ(ParseRawResponse(received.substr(second)).status, 404);
}

TEST_F(ApiServerTls, OffersNothingOlderThanTls12) {
    struct Case {
        int maxVersion;
        bool served;
    };
    const Case cases[] = {{TLS1_VERSION, false}, {TLS1_1_VERSION, false}, {TLS1_2_VERSION, true}};
    for (const Case& c : cases) {
        CTlsClientOptions options = TrustingClient();
        options.maxVersion = c.maxVersion;
        CTlsExchange exchange = TlsExchange(server.Port(), RawRequest("GET", "/x", ""), options);
        EXPECT_EQ(exchange.handshakeDone, c.served) << c.maxVersion << ": " << exchange.failure;
        if (c.served) {
            EXPECT_EQ(exchange.protocol, "TLSv1.2");
            EXPECT_EQ(ParseRawResponse(exchange.received).status, 404);
        } else {
            // The server's refusal, not this client's.
            EXPECT_NE(exchange.failure.find("alert protocol version"), std::string::npos)
                << exchange.failure;
        }
    }
}

TEST_F(ApiServerTls, BadClientsAreDroppedWhileOthersAreServed) {
    // A handshake that stops after the first bytes of its hello, and a
    // client in the middle of its exchange, both open all along.
    CRawConnection stalled(server.Port());
    ASSERT_TRUE(stalled.Send(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)));
    CTlsConnection patient;
    ASSERT_TRUE(patient.Connect(server.Port(), TrustingClient())) << patient.Failure();

    // Plain HTTP with credentials, to the TLS port: no answer, and nothing
    // of it reaches the log.
    CRawResponse plain = RawExchange(
        server.Port(),
        RawRequest("POST", "/plain-on-tls", Signed("login", "{}").Form(), Credentials()));
    EXPECT_FALSE(plain.ok) << plain.headers;
    // Bytes that are no TLS record.
    const std::string junk[] = {std::string(300, '\0'), "\x16\x03\x01\xff\xff"};
    for (const std::string& bytes : junk) {
        CRawConnection connection(server.Port());
        ASSERT_TRUE(connection.Send(bytes));
        EXPECT_TRUE(connection.WaitClosed(kDroppedWithinMs));
        EXPECT_EQ(connection.received.find("HTTP/"), std::string::npos);
    }
    // Clients that end the handshake themselves.
    CTlsClientOptions distrusting;
    distrusting.caFile = CTestCertificates::Shared().UntrustedCaFile();
    CTlsClientOptions otherName = TrustingClient();
    otherName.serverName = "other.example";
    for (const CTlsClientOptions& options : {distrusting, otherName}) {
        CTlsExchange exchange = TlsExchange(server.Port(), RawRequest("GET", "/", ""), options);
        EXPECT_FALSE(exchange.handshakeDone) << options.serverName;
        EXPECT_NE(exchange.failure.find("certificate verify failed"), std::string::npos)
            << exchange.failure;
    }

    ASSERT_TRUE(patient.Send(RawRequest("GET", "/after-the-others", "")));
    bool closeNotify = false;
    CRawResponse answer = ParseRawResponse(patient.ReadToEnd(closeNotify));
    EXPECT_EQ(answer.status, 404);
    EXPECT_TRUE(closeNotify);
    EXPECT_EQ(Exchange(RawRequest("GET", "/a-new-client", "")).status, 404);
    // The stalled handshake counts against the head deadline.
    EXPECT_TRUE(stalled.WaitClosed(kDroppedWithinMs));

    const std::string log = server.Log();
    EXPECT_NE(log.find("GET /after-the-others 404"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /a-new-client 404"), std::string::npos) << log;
    for (const std::string& secret :
         {server.Password(), Credentials(), std::string("/plain-on-tls"), server.AppKey()}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in " << log;
    }
}

TEST(ApiServerTlsCertificates, EachCertificateIsServedAsItIs) {
    // The server serves whatever it is given; the client's verification
    // is what tells them apart (the program's own client does the same).
    struct Case {
        ETestCertificate kind;
        const char* serverName;
        const char* failure;  // empty: verified
    };
    const Case cases[] = {
        {ETestCertificate::kIp, "127.0.0.1", ""},
        {ETestCertificate::kExpired, "localhost", "certificate has expired"},
    };
    for (const Case& c : cases) {
        CReferenceServerOptions options;
        options.tlsCertificate = c.kind;
        CReferenceServer server(options);
        ASSERT_TRUE(server.Ready()) << server.Error();
        EXPECT_EQ(server.BaseUrl(), std::string("https://") + c.serverName + ":" +
                                        std::to_string(server.Port()) + "/api/");
        CTlsClientOptions client = TrustingClient();
        client.serverName = c.serverName;
        CTlsExchange exchange = TlsExchange(server.Port(), RawRequest("GET", "/x", ""), client);
        EXPECT_EQ(exchange.handshakeDone, *c.failure == '\0')
            << TestCertificateName(c.kind) << ": " << exchange.failure;
        EXPECT_NE(exchange.failure.find(c.failure), std::string::npos) << exchange.failure;
        // Without verification, the same server answers.
        client.caFile.clear();
        exchange = TlsExchange(server.Port(), RawRequest("GET", "/x", ""), client);
        EXPECT_EQ(ParseRawResponse(exchange.received).status, 404) << exchange.failure;
    }
}

}  // namespace
