// The real server behind a real nginx (Debian's package) on loopback, with
// the configuration the README shows and the server trusting nginx's
// address: the sign-in throttle counts each player by the address it
// reached nginx from, whatever it writes in X-Forwarded-For itself, and
// sign-ins and reports pass through nginx in either body framing.
#include <gtest/gtest.h>

#include <string>

#include "tests/apiserver/hostile_client.h"
#include "tests/apiserver/server_fixture.h"
#include "tests/apiserver/sign_in_probe.h"
#include "tests/support/nginx_front.h"

namespace {

// Where nginx connects to the server from.
const char kNginxAddress[] = "127.0.0.1";
// More than the server answers on one connection, so that nginx's kept-open
// connections to it are renewed on the way.
constexpr int kUploads = 120;

CReferenceServerOptions TrustingNginx() {
    CReferenceServerOptions options;
    options.trustedProxies = {kNginxAddress};
    return options;
}

// A player at 127.0.GROUP.(I+1), connecting to nginx.
SSender Player(int group, int i) {
    return SSender{"127.0." + std::to_string(group) + "." + std::to_string(i + 1), {}};
}

class ApiServerBehindNginx : public ApiServerFixture {
  protected:
    ApiServerBehindNginx()
        : ApiServerFixture(TrustingNginx()), front({server.Port()}), probe(server, front.Port()) {}

    void SetUp() override {
        ApiServerFixture::SetUp();
        ASSERT_TRUE(front.Ready()) << front.Error();
    }
    void TearDown() override {
        if (HasFailure()) {
            ADD_FAILURE() << "nginx's log:\n" << front.Log();
        }
    }

    CRawResponse ThroughNginx(const std::string& request) const {
        return RawExchange(front.Port(), request, Player(9, 0).source);
    }

    CNginxFront front;
    CSignInProbe probe;
};

}  // namespace

TEST_F(ApiServerBehindNginx, EachPlayerIsCountedByTheAddressItReachedNginxFrom) {
    // More failures through nginx than one address may make, spread over
    // its players: none of them is slowed down.
    probe.EachCheckedOnItsOwn(server.User(), [](int i) { return Player(3, i); });
    // The one who goes on guessing is, by its own address.
    EXPECT_TRUE(probe.Throttled(server.User(), [](int) { return Player(3, 0); }));
    CRawResponse owner = probe.Login(server.User(), server.Password(), Player(3, 99));
    EXPECT_EQ(owner.status, 200) << owner.body;
}

TEST_F(ApiServerBehindNginx, AGuesserWritingTheHeaderItselfIsStillCountedByItsAddress) {
    // nginx appends the guesser's real address to whatever it sends.
    EXPECT_TRUE(probe.Throttled(server.User(), [](int i) {
        SSender guesser = Player(4, 0);
        guesser.forwardedFor = {"198.18.4." + std::to_string(i + 1)};
        return guesser;
    }));
    CRawResponse owner = probe.Login(server.User(), server.Password(), Player(4, 1));
    EXPECT_EQ(owner.status, 200) << owner.body;
}

TEST_F(ApiServerBehindNginx, SignInsAndReportsPassInEitherBodyFraming) {
    CRawResponse login =
        ThroughNginx(RawRequest("POST", "/api/login", Signed("login", "{}").Form(), Credentials()));
    EXPECT_EQ(login.status, 200) << login.body;
    for (int i = 0; i < kUploads; ++i) {
        const std::string document = ReportDocument("renderer " + std::to_string(i));
        CRawResponse upload = ThroughNginx(
            RawRequest("POST", "/api/glStats", Signed("glStats", document).Form(), Credentials()));
        ASSERT_EQ(upload.status, 200) << i << ": " << upload.body;
    }
    // nginx reads a chunked body whole and sends it on with its length.
    const std::string chunkedDocument = ReportDocument("chunked");
    const std::string form = Signed("glStats", chunkedDocument).Form();
    const std::string half = form.substr(0, form.size() / 2);
    CRawResponse chunked =
        ThroughNginx(ChunkedRequest("/api/glStats", Credentials()) + Chunk(half) +
                     Chunk(form.substr(half.size())) + "0\r\n\r\n");
    EXPECT_EQ(chunked.status, 200) << chunked.body;

    const std::vector<CReportRow> reports = server.Reports();
    ASSERT_EQ(reports.size(), static_cast<size_t>(kUploads + 1));
    EXPECT_EQ(reports.front().document, ReportDocument("renderer 0"));
    EXPECT_EQ(reports.back().document, chunkedDocument);
    EXPECT_EQ(reports.back().userName, server.User());
}
