// CHFApi of the Windows build against the Linux build's reference servers,
// which CTest starts before these tests (tests/api/reference-fixture) and
// describes in a file: one server on the real clock, one 1000 s ahead, and
// two over HTTPS (the good test certificate, and one that no anchor signs).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "api/hf_api.h"
#include "tests/support/reference_fixture.h"

namespace {

class WineReferenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(fixture["URL"].empty()) << "no servers in " GLOAMTEST_REFERENCE_FIXTURE_FILE;
        api.SetAppKey(fixture["KEY"], fixture["SECRET"]);
    }

    std::map<std::string, std::string> fixture =
        ReadReferenceFixture(GLOAMTEST_REFERENCE_FIXTURE_FILE);
    CHFApi api;
};

TEST_F(WineReferenceTest, LoginAcceptedAndRefused) {
    api.SetBaseUrl(fixture["URL"]);
    int32_t status = 0;
    api.SetCredentials(fixture["USER"], fixture["PASSWORD"]);
    EXPECT_EQ("Logged in.", api.Call("login", "{}", status, "POST"));
    EXPECT_EQ(200, status);

    api.SetCredentials(fixture["USER"], "not the password");
    api.Call("login", "{}", status, "POST");
    EXPECT_EQ(401, status);
}

// The first refusal runs the clock check, which learns the server's offset,
// and the repeated call carries a timestamp the server accepts.
TEST_F(WineReferenceTest, AServerAheadIsMetThroughTheClockCheck) {
    api.SetBaseUrl(fixture["URL_AHEAD"]);
    int32_t status = 0;
    api.SetCredentials(fixture["USER"], fixture["PASSWORD"]);
    EXPECT_EQ("Logged in.", api.Call("login", "{}", status, "POST"));
    EXPECT_EQ(200, status);
    EXPECT_NEAR(1000, api.ClockOffset(), 2);
}

TEST_F(WineReferenceTest, StatisticsAreAccepted) {
    api.SetBaseUrl(fixture["URL"]);
    api.SetCredentials(fixture["USER"], fixture["PASSWORD"]);
    const std::string document =
        R"({"glVersion":"4.5","glRenderer":"llvmpipe","glVendor":"Mesa","glPlatform":"WGL",)"
        R"("glExtensions":"GL_A GL_B","glPlatformExtensions":"WGL_A","hostName":"wine"})";
    int32_t status = 0;
    api.Call("glStats", document, status, "POST");
    EXPECT_EQ(200, status);
}

// Over HTTPS, verified with OpenSSL against the Windows trust store plus the
// test CA file: the good server is reached, the untrusted one gets nothing.
TEST_F(WineReferenceTest, HttpsReachesOnlyAVerifiedServer) {
    ASSERT_FALSE(fixture["URL_TLS"].empty());
    api.SetCaFile(fixture["CA_FILE"]);
    api.SetCredentials(fixture["USER"], fixture["PASSWORD"]);
    int32_t status = 0;
    api.SetBaseUrl(fixture["URL_TLS"]);
    EXPECT_EQ("Logged in.", api.Call("login", "{}", status, "POST"));
    EXPECT_EQ(200, status);

    api.SetBaseUrl(fixture["URL_UNTRUSTED"]);
    api.Call("login", "{}", status, "POST");
    EXPECT_EQ(0, status);
    EXPECT_EQ(EHttpFailure::kCertificateUntrusted, api.LastFailure());

    // Without the test CA, the good server's authority is unknown to Windows.
    CHFApi plain;
    plain.SetAppKey(fixture["KEY"], fixture["SECRET"]);
    plain.SetBaseUrl(fixture["URL_TLS"]);
    plain.Call("login", "{}", status, "POST");
    EXPECT_EQ(EHttpFailure::kCertificateUntrusted, plain.LastFailure());
}

}  // namespace
