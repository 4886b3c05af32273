// What CHFApi keeps of the last answer: the server's short text (a table of
// bodies), Retry-After, and against real servers the Api-Refusal of both
// kinds of 401, a throttled sign-in and a redirect refused for the password.
#include <gtest/gtest.h>

#include <string>

#include "api/hf_api.h"
#include "tests/support/reference_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_certificates.h"

namespace {

const char kEllipsis[] = "\xe2\x80\xa6";

TEST(ServerShortText, KeepsThePrintableFirstLine) {
    const std::string letters = "gr\xc3\xbc\xc3\x9f \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80";
    const struct {
        const char* why;
        std::string body;
        std::string text;
    } cases[] = {
        {"plain", "request refused", "request refused"},
        {"empty", "", ""},
        {"first line only", "wrong user name or password\r\nsecond line",
         "wrong user name or password"},
        {"a line feed alone ends it too", "one\ntwo", "one"},
        {"UTF-8 letters, CJK and emoji kept", letters, letters},
        {"control bytes and DEL dropped", std::string("a\x01\x1b[31mb\x7f\tc\0d", 14), "a[31mbcd"},
        {"C1 controls (as UTF-8) dropped",
         "a\xc2\x85\xc2\x9b"
         "b",
         "ab"},
        {"bytes that are not UTF-8 dropped", "caf\xe9 ok \xc3", "caf ok"},
        {"overlong and surrogate forms dropped",
         "a\xc0\xaf\xed\xa0\x80"
         "b",
         "ab"},
        {"byte-order mark and direction overrides dropped",
         "\xef\xbb\xbf"
         "abc\xe2\x80\xae"
         "def",
         "abcdef"},
        {"blanks around trimmed", "   spaced out   ", "spaced out"},
        {"an HTML page gives its first line", "<html><body>\n<h1>404</h1>", "<html><body>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerShortText(c.body), c.text) << c.why;
    }
}

TEST(ServerShortText, CutsLongLinesToTheLimitWithAnEllipsis) {
    // Characters, not bytes: two-byte letters count once.
    const std::string letter = "\xc3\xa4";
    std::string exact;
    for (size_t i = 0; i < kMaxServerTextChars; ++i) {
        exact += letter;
    }
    EXPECT_EQ(ServerShortText(exact), exact) << "the limit itself is not cut";

    std::string longer = exact + "x";
    std::string cut;
    for (size_t i = 0; i + 1 < kMaxServerTextChars; ++i) {
        cut += letter;
    }
    EXPECT_EQ(ServerShortText(longer), cut + kEllipsis);
    EXPECT_EQ(ServerShortText(std::string(100000, 'a')),
              std::string(kMaxServerTextChars - 1, 'a') + kEllipsis);
}

TEST(RetryAfter, OnlyTheDeltaSecondsFormIsRead) {
    const struct {
        const char* value;
        int64_t seconds;
    } cases[] = {
        {"30", 30},
        {" 120 ", 120},
        {"0", 0},
        {"", -1},
        {"-5", -1},
        {"1.5", -1},
        {"30s", -1},
        {"Wed, 21 Oct 2015 07:28:00 GMT", -1},
        {"999999999", 999999999},
        {"9999999999", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseRetryAfter(c.value), c.seconds) << c.value;
    }
}

TEST(ApiRefusal, KnownWordsInAnyCase) {
    EXPECT_EQ(ParseApiRefusal("signature"), EApiRefusal::kSignature);
    EXPECT_EQ(ParseApiRefusal(" Credentials "), EApiRefusal::kCredentials);
    EXPECT_EQ(ParseApiRefusal(""), EApiRefusal::kNotSaid);
    EXPECT_EQ(ParseApiRefusal("password"), EApiRefusal::kNotSaid);
}

class ReferenceAnswerTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ready()) << server.Error();
        api.SetBaseUrl(server.BaseUrl());
        api.SetAppKey(server.AppKey(), server.Secret());
        api.SetCredentials(server.User(), server.Password());
    }
    const SApiAnswer& Login() {
        int32_t status = 0;
        api.Call("login", "{}", status, "POST");
        EXPECT_EQ(status, api.LastAnswer().status);
        return api.LastAnswer();
    }

    CReferenceServer server;
    CHFApi api;
};

TEST_F(ReferenceAnswerTest, TheTwoKindsOf401AreToldApart) {
    EXPECT_EQ(Login().status, 200);
    EXPECT_EQ(api.LastAnswer().refusal, EApiRefusal::kNotSaid);
    EXPECT_EQ(api.LastAnswer().serverText, "Logged in.");

    api.SetAppKey(server.AppKey(), "WrongSecretWrongSecretWrong");
    const SApiAnswer& badSecret = Login();
    EXPECT_EQ(badSecret.status, 401);
    EXPECT_EQ(badSecret.refusal, EApiRefusal::kSignature);
    EXPECT_EQ(badSecret.serverText, "request refused");

    api.SetAppKey(server.AppKey(), server.Secret());
    api.SetCredentials(server.User(), "wrong");
    const SApiAnswer& badPassword = Login();
    EXPECT_EQ(badPassword.status, 401);
    EXPECT_EQ(badPassword.refusal, EApiRefusal::kCredentials);
    EXPECT_EQ(badPassword.serverText, "wrong user name or password");
    EXPECT_EQ(badPassword.retryAfterSeconds, -1);
}

TEST_F(ReferenceAnswerTest, AThrottledSignInSaysWhenToTryAgain) {
    api.SetCredentials(server.User(), "wrong");
    // The server throttles after a few failures (each Call may be two tries,
    // with the repetition after a clock check); the bound only stops a loop.
    for (int attempt = 0; attempt < 20 && Login().status == 401; ++attempt) {
    }
    const SApiAnswer& answer = api.LastAnswer();
    ASSERT_EQ(answer.status, 429) << answer.serverText;
    EXPECT_GE(answer.retryAfterSeconds, 1);
    EXPECT_EQ(answer.refusal, EApiRefusal::kNotSaid);
    EXPECT_EQ(answer.serverText, "too many failed sign-ins; try again later");
}

// An https server that sends the client to plain http: with a password set
// the redirect is the answer, and the client says why.
TEST(RedirectAnswerTest, ARedirectToPlainHttpIsRefusedWithAPassword) {
    const CTestCertificates& files = CTestCertificates::Shared();
    CScriptedServer secure(
        [](const CRecordedRequest&, size_t) {
            return CScript(
                "HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:1/api/"
                "login\r\nContent-Length: 6\r\n\r\nMoved.");
        },
        {files.CertificateFile(ETestCertificate::kGood), files.KeyFile(ETestCertificate::kGood)});
    ASSERT_TRUE(secure.Ready());
    CHFApi api;
    api.SetAppKey("AppKey0123456789abcdefghijk", "Secret0123456789abcdefghijk");
    api.SetBaseUrl("https://localhost:" + std::to_string(secure.Port()) + "/api/");
    api.SetCaFile(files.CaFile());
    api.SetCredentials("player", "secret password");
    int32_t status = 0;
    api.Call("login", "{}", status, "POST");
    EXPECT_EQ(status, 301);
    EXPECT_TRUE(api.LastAnswer().redirectLeftHttps);
    EXPECT_EQ(api.LastAnswer().serverText, "Moved.");

    // The next answer resets it.
    CScriptedServer plain([](const CRecordedRequest&, size_t) { return HttpResponse(200, "ok"); });
    api.SetBaseUrl(plain.Url("/api/"));
    api.Call("login", "{}", status, "POST");
    EXPECT_EQ(status, 200);
    EXPECT_FALSE(api.LastAnswer().redirectLeftHttps);
}

TEST(ScriptedAnswerTest, HeadersOfAnotherServerAreRead) {
    const struct {
        const char* response;
        int32_t status;
        EApiRefusal refusal;
        int64_t retryAfter;
        const char* text;
    } cases[] = {
        {"HTTP/1.1 503 Busy\r\nRetry-After: 120\r\nContent-Length: 5\r\n\r\nbusy\n", 503,
         EApiRefusal::kNotSaid, 120, "busy"},
        {"HTTP/1.1 429 Slow down\r\nretry-after: Wed, 21 Oct 2015 07:28:00 GMT\r\n"
         "Content-Length: 0\r\n\r\n",
         429, EApiRefusal::kNotSaid, -1, ""},
        {"HTTP/1.1 401 No\r\nAPI-REFUSAL: Credentials\r\nContent-Length: 2\r\n\r\nno", 401,
         EApiRefusal::kCredentials, -1, "no"},
        {"HTTP/1.1 401 No\r\nApi-Refusal: shrug\r\nContent-Length: 0\r\n\r\n", 401,
         EApiRefusal::kNotSaid, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        const std::string response = c.response;
        CScriptedServer server(
            [&response](const CRecordedRequest&, size_t) { return CScript(response); });
        CHFApi api;
        api.SetAppKey("AppKey0123456789abcdefghijk", "Secret0123456789abcdefghijk");
        api.SetBaseUrl(server.Url("/api/"));
        api.CheckTime();  // a 401 right after a check is not repeated
        int32_t status = 0;
        api.Call("glStats", "{}", status, "POST");
        EXPECT_EQ(api.LastAnswer().status, c.status);
        EXPECT_EQ(api.LastAnswer().refusal, c.refusal);
        EXPECT_EQ(api.LastAnswer().retryAfterSeconds, c.retryAfter);
        EXPECT_EQ(api.LastAnswer().serverText, c.text);
    }
}

}  // namespace
