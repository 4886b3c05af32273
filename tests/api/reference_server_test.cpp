// CHFApi against the real reference server on a free loopback port with a
// temporary database.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>

#include "api/hf_api.h"
#include "tests/support/reference_server.h"
#include "tests/support/slow_build.h"
#include "tests/support/wait_until.h"

namespace {

// The local clock plus a shift the test sets, to play a clock that jumps.
std::atomic<int64_t> clockShift{0};
int64_t ShiftedClock() {
    return static_cast<int64_t>(std::time(nullptr)) + clockShift;
}
// A clock that stands still, so "within 2 seconds of the check" does not
// depend on how fast a slow (sanitizer) build answers.
std::atomic<int64_t> frozenTime{0};
int64_t FrozenClock() {
    return frozenTime;
}

// Occurrences of `needle` in `text`.
size_t Count(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

// The server logs a request just after answering it; wait for the line.
// The bound only stops a hang: a slow (sanitizer) build may take a while.
constexpr int kLogWaitMs = ScaledMs(30000);
std::string LogWith(const CReferenceServer& server, const std::string& line, size_t count) {
    std::string log;
    WaitUntil(
        [&] {
            log = server.Log();
            return Count(log, line) >= count;
        },
        kLogWaitMs);
    return log;
}

// A document as the report builds it, with escaped quotes, slashes and
// backslashes, UTF-8, spaces, and text that would be SQL if pasted.
const std::string kTrickyDocument =
    "{\"glVersion\":\"4.5 (Compatibility Profile) Mesa 22.3.6\","
    "\"glRenderer\":\"llvmpipe \\\"LLVM 15.0.6\\\", 256 bits\","
    "\"glVendor\":\"Mesa\\/X.org\",\"glPlatform\":\"GLX\","
    "\"glExtensions\":\"GL_ARB_multisample GL_EXT_abgr\","
    "\"glPlatformExtensions\":\"'); DROP TABLE reports; -- \\\\ caf\xc3\xa9\","
    "\"hostName\":\"test-host.example\"}";

class ApiReference : public ::testing::Test {
  protected:
    explicit ApiReference(int64_t serverClockOffset = 0) : server(Options(serverClockOffset)) {}

    static CReferenceServerOptions Options(int64_t clockOffset) {
        CReferenceServerOptions options;
        options.clockOffset = clockOffset;
        return options;
    }

    void SetUp() override {
        ASSERT_TRUE(server.Ready()) << server.Error();
        clockShift = 0;
        api.SetAppKey(server.AppKey(), server.Secret());
        api.SetBaseUrl(server.BaseUrl());
        // The program's limits, which here only bound a hang, stretched for
        // a slow build.
        CTimeLimits limits;
        limits.connectMs = ScaledMs(limits.connectMs);
        limits.idleMs = ScaledMs(limits.idleMs);
        limits.totalMs = ScaledMs(limits.totalMs);
        api.SetTimeLimits(limits);
    }

    CReferenceServer server;
    CHFApi api;
};

TEST_F(ApiReference, LoginAcceptedAndRefused) {
    int32_t status = 0;
    api.SetCredentials(server.User(), server.Password());
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "Logged in.");
    EXPECT_EQ(status, 200);

    api.SetCredentials(server.User(), "not the password");
    api.Call("login", "{}", status, "POST");
    EXPECT_EQ(status, 401);
    api.SetCredentials("", "");
    api.Call("login", "{}", status, "POST");
    EXPECT_EQ(status, 401) << "no credentials";
    api.SetAppKey(server.AppKey(), "a secret the server does not know");
    api.SetCredentials(server.User(), server.Password());
    api.Call("login", "{}", status, "POST");
    EXPECT_EQ(status, 401) << "bad signature";
}

// The HTTP client's diagnostic lines show each request, but neither the
// application key, the signing secret nor the password.
TEST_F(ApiReference, DiagnosticsShowNoSecret) {
    api.SetCredentials(server.User(), server.Password());
    for (const char* method : {"GET", "POST"}) {
        int32_t status = 0;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        api.Call("login", "{}", status, method);
        const std::string diagnostics =
            ::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 200) << method;
        EXPECT_NE(diagnostics.find("/api/login"), std::string::npos) << diagnostics;
        EXPECT_EQ(diagnostics.find(server.AppKey()), std::string::npos) << method;
        EXPECT_EQ(diagnostics.find(server.Secret()), std::string::npos) << method;
        EXPECT_EQ(diagnostics.find(server.Password()), std::string::npos) << method;
    }
}

TEST_F(ApiReference, GetPostAndPut) {
    api.SetCredentials(server.User(), server.Password());
    for (const char* method : {"GET", "POST", "put"}) {
        int32_t status = 0;
        EXPECT_EQ(api.Call("login", "{}", status, method), "Logged in.") << method;
        EXPECT_EQ(status, 200) << method;
    }
    std::string log = LogWith(server, "PUT /api/login 200", 1);
    EXPECT_NE(log.find("GET /api/login 200"), std::string::npos) << log;
    EXPECT_NE(log.find("POST /api/login 200"), std::string::npos) << log;
    EXPECT_NE(log.find("PUT /api/login 200"), std::string::npos) << log;
}

TEST_F(ApiReference, UnknownMethodIsNotFound) {
    api.SetCredentials(server.User(), server.Password());
    int32_t status = 0;
    api.Call("noSuchMethod", "{}", status, "POST");
    EXPECT_EQ(status, 404);
}

TEST_F(ApiReference, StatisticsAreStoredByteForByte) {
    api.SetCredentials(server.User(), server.Password());
    int32_t status = 0;
    std::string answer = api.Call("glStats", kTrickyDocument, status, "POST");
    EXPECT_EQ(status, 200);
    EXPECT_NE(answer.find("stored"), std::string::npos) << answer;
    std::vector<CReportRow> reports = server.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].document, kTrickyDocument);
    EXPECT_EQ(reports[0].userName, server.User());
}

// Over HTTPS with the test CA as the extra trust anchor: the same signed
// calls, the report stored as sent.
TEST(ApiReferenceHttps, SignedCallsGoOverVerifiedTls) {
    CReferenceServerOptions options;
    options.tlsCertificate = ETestCertificate::kGood;
    CReferenceServer server(options);
    ASSERT_TRUE(server.Ready()) << server.Error();
    ASSERT_EQ(server.BaseUrl().compare(0, 8, "https://"), 0) << server.BaseUrl();
    CHFApi api;
    api.SetAppKey(server.AppKey(), server.Secret());
    api.SetBaseUrl(server.BaseUrl());
    api.SetCaFile(CTestCertificates::Shared().CaFile());
    api.SetCredentials(server.User(), server.Password());
    EXPECT_FALSE(api.SendsPasswordInClear());
    int32_t status = 0;
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "Logged in.");
    EXPECT_EQ(status, 200);
    api.Call("glStats", kTrickyDocument, status, "POST");
    EXPECT_EQ(status, 200);
    const std::vector<CReportRow> reports = server.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].document, kTrickyDocument);
}

// A server that cannot be verified gets no request at all: the login fails
// with the reason, and the server logs no request line.
TEST(ApiReferenceHttps, AnUnverifiedServerGetsNothing) {
    const struct {
        ETestCertificate certificate;
        EHttpFailure failure;
    } kCases[] = {
        {ETestCertificate::kUntrusted, EHttpFailure::kCertificateUntrusted},
        {ETestCertificate::kExpired, EHttpFailure::kCertificateExpired},
        {ETestCertificate::kOtherName, EHttpFailure::kCertificateWrongName},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(DescribeFailure(c.failure));
        CReferenceServerOptions options;
        options.tlsCertificate = c.certificate;
        CReferenceServer server(options);
        ASSERT_TRUE(server.Ready()) << server.Error();
        CHFApi api;
        api.SetAppKey(server.AppKey(), server.Secret());
        api.SetBaseUrl(server.BaseUrl());
        api.SetCaFile(CTestCertificates::Shared().CaFile());
        api.SetCredentials(server.User(), server.Password());
        int32_t status = 0;
        api.Call("login", "{}", status, "POST");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(api.LastFailure(), c.failure);
        EXPECT_EQ(server.Log().find("/api/"), std::string::npos) << server.Log();
    }
}

// The server runs 1000 s ahead of this machine.
class ApiReferenceClockAhead : public ApiReference {
  protected:
    ApiReferenceClockAhead() : ApiReference(1000) {}
};

// Setting the URL sends nothing; the server refuses the first call's
// timestamp, and the clock check that follows puts it right.
TEST_F(ApiReferenceClockAhead, TheFirstRefusalLearnsTheOffset) {
    EXPECT_EQ(api.LastClockCheck(), 0);
    api.SetCredentials(server.User(), server.Password());
    int32_t status = 0;
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "Logged in.");
    EXPECT_EQ(status, 200);
    EXPECT_GE(api.ClockOffset(), 995);
    EXPECT_LE(api.ClockOffset(), 1005);
    const std::string log = LogWith(server, "POST /api/login 200", 1);
    EXPECT_EQ(Count(log, "POST /api/login 401"), 1u) << log;
    EXPECT_EQ(Count(log, "GET /api/ 200"), 1u) << log;
}

TEST_F(ApiReferenceClockAhead, ClockJumpGetsOneCheckAndOneRepetition) {
    api.CheckTime();
    api.SetCredentials(server.User(), server.Password());
    api.SetClock(ShiftedClock);
    // The local clock jumps an hour ahead: the learned offset is now wrong
    // and the server refuses the timestamp.
    clockShift = 3600;
    int32_t status = 0;
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "Logged in.");
    EXPECT_EQ(status, 200);
    EXPECT_GE(api.ClockOffset(), 1000 - 3600 - 5);
    EXPECT_LE(api.ClockOffset(), 1000 - 3600 + 5);
    int64_t check = api.LastClockCheck();

    std::string log = LogWith(server, "POST /api/login 200", 1);
    EXPECT_EQ(Count(log, "POST /api/login 401"), 1u) << log;
    EXPECT_EQ(Count(log, "GET /api/ 200"), 2u) << "the first check and one more:\n" << log;
    EXPECT_EQ(Count(log, "POST /api/login 200"), 1u) << log;

    // Refused again one second after the check: returned as it is.
    frozenTime = check + 1;
    api.SetClock(FrozenClock);
    api.SetCredentials(server.User(), "wrong");
    api.Call("login", "{}", status, "POST");
    EXPECT_EQ(status, 401);
    EXPECT_EQ(api.LastClockCheck(), check);
    log = LogWith(server, "POST /api/login 401", 2);
    EXPECT_EQ(Count(log, "POST /api/login 401"), 2u) << log;
    EXPECT_EQ(Count(log, "GET /api/ 200"), 2u) << log;
}

}  // namespace
