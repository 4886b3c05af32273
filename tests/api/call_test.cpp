// Call and CheckTime against a scripted loopback server that records each
// request: the request text, the clock check on 401 and its limits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/hf_api.h"
#include "tests/api/oracle.h"
#include "tests/net/capture.h"
#include "tests/support/closed_port.h"
#include "tests/support/scripted_server.h"
#include "tests/support/slow_build.h"
#include "util/string_util.h"

namespace {

const char kKey[] = "AppKey0123456789abcdefghijk";
const char kSecret[] = "Secret0123456789abcdefghijk";

// A clock the test moves: each reading returns the time and then adds the
// step, so a slow clock check can be played without waiting.
std::atomic<int64_t> fakeTime{0};
std::atomic<int64_t> fakeStep{0};
int64_t FakeClock() {
    return fakeTime.fetch_add(fakeStep);
}

// The value of `name` in a query or form text ("a=1&b=2").
std::string Field(const std::string& form, const std::string& name) {
    std::string text = "&" + form + "&";
    size_t start = text.find("&" + name + "=");
    if (start == std::string::npos) {
        return std::string();
    }
    start += name.size() + 2;
    return text.substr(start, text.find('&', start) - start);
}

// The query part of a GET target, or the body of any other request.
std::string QueryOf(const CRecordedRequest& request) {
    std::string target = request.Target();
    size_t mark = target.find('?');
    return mark == std::string::npos ? request.body : target.substr(mark + 1);
}

TEST(ApiCallText, LoginIsASignedPostWithCredentials) {
    CScriptedServer server([](const CRecordedRequest&, size_t) { return HttpResponse(200, "hi"); });
    ASSERT_TRUE(server.Ready());
    CHFApi api;
    api.SetAppKey(kKey, kSecret);
    api.SetBaseUrl(server.Url("/api/"));
    api.CheckTime();  // one clock check ("hi" gives offset 0)
    api.SetCredentials("Aladdin", "open sesame");
    int32_t status = -1;
    int64_t before = std::time(nullptr);
    std::string body = api.Call("login", "{}", status, "POST");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "hi");

    std::vector<CRecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const CRecordedRequest& login = requests[1];
    EXPECT_EQ(login.requestLine, "POST /api/login HTTP/1.1");
    // RFC 7617's own example credentials and their base64 form.
    EXPECT_EQ(login.Header("Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_EQ(login.Header("Accept"), "application/json");
    EXPECT_EQ(login.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(login.Header("Content-Length"), std::to_string(login.body.size()));
    EXPECT_EQ(Field(login.body, "key"), kKey);
    EXPECT_EQ(Field(login.body, "data"), "%7b%7d");
    std::string timestamp = Field(login.body, "timestamp");
    EXPECT_GE(std::stoll(timestamp), before);
    EXPECT_LE(std::stoll(timestamp), before + 2);
    EXPECT_EQ(
        login.body,
        std::string("key=") + kKey + "&data=%7b%7d&timestamp=" + timestamp + "&hash=" +
            OracleHmacSha256("login?key=" + std::string(kKey) + "&data={}&timestamp=" + timestamp,
                             kSecret));
    EXPECT_EQ(login.headerBlock.find(kSecret), std::string::npos);
    EXPECT_EQ(login.body.find(kSecret), std::string::npos);
}

TEST(ApiCallText, HttpMethodDecidesWhereTheQueryGoes) {
    CScriptedServer server([](const CRecordedRequest&, size_t) { return HttpResponse(200, "ok"); });
    ASSERT_TRUE(server.Ready());
    CHFApi api;
    api.SetAppKey(kKey, kSecret);
    api.SetBaseUrl(server.Url("/api/"));
    api.CheckTime();
    struct Case {
        const char* given;
        const char* sent;
        bool queryInUrl;
    };
    const Case cases[] = {
        {"POST", "POST", false},     {"Post", "POST", false}, {"post", "POST", false},
        {"GET", "GET", true},        {"get", "GET", true},    {"put", "PUT", false},
        {"DELETE", "DELETE", false},
    };
    for (const Case& c : cases) {
        int32_t status = 0;
        EXPECT_EQ(api.Call("glStats", "a b", status, c.given), "ok");
        EXPECT_EQ(status, 200);
        CRecordedRequest last = server.Requests().back();
        EXPECT_EQ(last.Method(), c.sent) << c.given;
        if (c.queryInUrl) {
            EXPECT_EQ(last.Target().substr(0, 17), "/api/glStats?key=") << c.given;
            EXPECT_EQ(Field(QueryOf(last), "data"), "a%20b") << c.given;
            EXPECT_TRUE(last.body.empty()) << c.given;
            EXPECT_FALSE(last.HasHeader("Content-Length")) << c.given;
        } else {
            EXPECT_EQ(last.Target(), "/api/glStats") << c.given;
            EXPECT_EQ(Field(last.body, "data"), "a+b") << c.given;
        }
        EXPECT_EQ(Field(QueryOf(last), "hash").size(), 64u) << c.given;
    }
}

TEST(ApiCallText, NoUserNameMeansNoAuthorizationLine) {
    CScriptedServer server([](const CRecordedRequest&, size_t) { return HttpResponse(200, "ok"); });
    ASSERT_TRUE(server.Ready());
    CHFApi api;
    api.SetAppKey(kKey, kSecret);
    api.SetBaseUrl(server.Url("/api/"));
    api.CheckTime();
    int32_t status = 0;
    api.Call("login", "{}", status, "POST");
    api.SetCredentials("", "password without a user");
    api.Call("login", "{}", status, "GET");
    std::vector<CRecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (size_t i = 1; i < requests.size(); ++i) {
        EXPECT_FALSE(requests[i].HasHeader("Authorization")) << requests[i].headerBlock;
        EXPECT_EQ(Field(QueryOf(requests[i]), "hash").size(), 64u) << "still signed";
    }
}

// The application key never reaches a log line, in a form body, a query or
// a stream's URL; the rest of each request, the signature included, is
// logged byte for byte as sent.
TEST(ApiCallText, TheLogMasksTheKeyAndShowsTheRestAsSent) {
    CScriptedServer server([](const CRecordedRequest&, size_t) { return HttpResponse(200, "ok"); });
    ASSERT_TRUE(server.Ready());
    CHFApi api;
    api.SetAppKey(kKey, kSecret);
    api.SetBaseUrl(server.Url("/api/"));
    api.CheckTime();
    api.SetCredentials("Aladdin", "open sesame");
    std::vector<CCaptured> logs;
    for (const char* httpMethod : {"POST", "GET"}) {
        logs.push_back(CaptureDiagnostics([&] {
            int32_t status = 0;
            api.Call("login", "{}", status, httpMethod);
        }));
    }
    std::ostringstream sink;
    logs.push_back(CaptureDiagnostics([&] {
        int32_t status = 0;
        api.OpenStream("glStats", "{}", status, &sink, 4);
        api.CloseStream();
    }));
    const std::vector<CRecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1 + logs.size());
    for (size_t i = 0; i < logs.size(); ++i) {
        std::string sent = requests[i + 1].text;
        ASSERT_NE(sent.find(std::string("key=") + kKey + "&"), std::string::npos) << sent;
        CStringUtil::ReplaceAll(sent, kKey, "***");
        CStringUtil::ReplaceAll(sent, "QWxhZGRpbjpvcGVuIHNlc2FtZQ==", "***");
        EXPECT_NE(logs[i].err.find("\nRequest: \n" + sent + "\n_____\n"), std::string::npos)
            << logs[i].err;
        EXPECT_EQ(logs[i].err.find(kKey), std::string::npos) << logs[i].err;
        EXPECT_EQ(logs[i].out.find(kKey), std::string::npos);
    }
}

// Scripted answers in order; requests past the end get 500.
CScriptedServer::Responder Answers(std::vector<std::string> answers) {
    return [answers](const CRecordedRequest&, size_t index) {
        return index < answers.size() ? answers[index] : HttpResponse(500, "unscripted");
    };
}

bool IsClockCheck(const CRecordedRequest& request) {
    return request.Target().rfind("/api/?timeCheck=", 0) == 0;
}

class ApiCallClock : public ::testing::Test {
  protected:
    static constexpr int64_t kStart = 1700000000;

    void SetUp() override {
        fakeTime = kStart;
        fakeStep = 0;
        api.SetAppKey(kKey, kSecret);
        api.SetCredentials("tester", "pw");
        api.SetClock(FakeClock);
    }
    CHFApi api;
};

TEST_F(ApiCallClock, A401RunsOneClockCheckAndOneRepetition) {
    CScriptedServer server(Answers({HttpResponse(200, "0"), HttpResponse(401, "stale"),
                                    HttpResponse(200, "-37"), HttpResponse(200, "welcome")}));
    ASSERT_TRUE(server.Ready());
    api.SetBaseUrl(server.Url("/api/"));
    api.CheckTime();
    fakeTime = kStart + 10;
    int32_t status = 0;
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "welcome");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(api.ClockOffset(), -37);
    EXPECT_EQ(api.LastClockCheck(), kStart + 10);

    std::vector<CRecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(Field(requests[1].body, "timestamp"), std::to_string(kStart + 10));
    // The check: a plain GET of the base URL, unsigned, without credentials.
    EXPECT_EQ(requests[2].requestLine,
              "GET /api/?timeCheck=" + std::to_string(kStart + 10) + " HTTP/1.1");
    EXPECT_FALSE(requests[2].HasHeader("Authorization"));
    EXPECT_FALSE(requests[2].HasHeader("Accept"));
    // The repetition is signed anew with the learned offset.
    std::string timestamp = std::to_string(kStart + 10 - 37);
    EXPECT_EQ(requests[3].requestLine, "POST /api/login HTTP/1.1");
    EXPECT_EQ(Field(requests[3].body, "timestamp"), timestamp);
    EXPECT_EQ(Field(requests[3].body, "hash"),
              OracleHmacSha256(std::string("login?key=") + kKey + "&data={}&timestamp=" + timestamp,
                               kSecret));
}

TEST_F(ApiCallClock, A401WithinTwoSecondsOfACheckIsReturned) {
    CScriptedServer server([](const CRecordedRequest& request, size_t) {
        return IsClockCheck(request) ? HttpResponse(200, "5") : HttpResponse(401, "no");
    });
    ASSERT_TRUE(server.Ready());
    api.SetBaseUrl(server.Url("/api/"));
    api.CheckTime();  // check at kStart
    fakeTime = kStart + 2;
    int32_t status = 0;
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "no");
    EXPECT_EQ(status, 401);
    EXPECT_EQ(server.Requests().size(), 2u) << "check and call, no second check";
    EXPECT_EQ(api.LastClockCheck(), kStart);

    fakeTime = kStart + 3;  // now more than 2 seconds have passed
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "no");
    EXPECT_EQ(status, 401);
    std::vector<CRecordedRequest> requests = server.Requests();
    // The check finds the offset it had (5): the unchanged request would be
    // refused again, so the 401 stands without a repetition.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_FALSE(IsClockCheck(requests[2]));
    EXPECT_TRUE(IsClockCheck(requests[3]));
    EXPECT_EQ(api.LastClockCheck(), kStart + 3);
    EXPECT_EQ(api.LastFailure(), EHttpFailure::kNone);
}

TEST_F(ApiCallClock, OnlyACheckThatMovesTheOffsetEarnsARepetition) {
    // Offsets in whole seconds, as the check answers them: any change is a
    // second or more.
    struct Case {
        const char* checkAnswer;  // the offset is 0 before the check
        size_t requests;          // the call, the check, and a repetition or not
    };
    const Case cases[] = {{"0", 2}, {"1", 3}, {"-1", 3}, {"0 seconds", 2}, {"3600", 3}};
    for (const Case& c : cases) {
        const std::string checkAnswer = c.checkAnswer;
        CScriptedServer server([checkAnswer](const CRecordedRequest& request, size_t) {
            return IsClockCheck(request) ? HttpResponse(200, checkAnswer)
                                         : HttpResponse(401, "wrong user name or password");
        });
        ASSERT_TRUE(server.Ready());
        CHFApi fresh;  // offset 0, never checked
        fresh.SetAppKey(kKey, kSecret);
        fresh.SetCredentials("tester", "pw");
        fresh.SetClock(FakeClock);
        fresh.SetBaseUrl(server.Url("/api/"));
        int32_t status = 0;
        EXPECT_EQ(fresh.Call("login", "{}", status, "POST"), "wrong user name or password");
        EXPECT_EQ(status, 401);
        EXPECT_EQ(server.Requests().size(), c.requests) << c.checkAnswer;
    }
}

TEST_F(ApiCallClock, ACallRepeatsAtMostOnce) {
    // Every clock reading moves 3 seconds on, as if each exchange were slow,
    // and every check moves the offset: the 2-second rule alone would repeat
    // for ever against a server that always refuses.
    CScriptedServer server([](const CRecordedRequest& request, size_t index) {
        return IsClockCheck(request) ? HttpResponse(200, std::to_string(index))
                                     : HttpResponse(401, "refused");
    });
    ASSERT_TRUE(server.Ready());
    api.SetBaseUrl(server.Url("/api/"));
    api.CheckTime();
    fakeStep = 3;
    int32_t status = 0;
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "refused");
    EXPECT_EQ(status, 401);
    std::vector<CRecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u) << "a check, the call, one check, one repetition";
    EXPECT_TRUE(IsClockCheck(requests[2]));
    EXPECT_FALSE(IsClockCheck(requests[3]));
}

TEST_F(ApiCallClock, SettingTheUrlSendsNothingAndTheFirstRefusalChecks) {
    CScriptedServer server(Answers(
        {HttpResponse(401, "stale"), HttpResponse(200, "-5"), HttpResponse(200, "welcome")}));
    ASSERT_TRUE(server.Ready());
    fakeTime = kStart + 10;
    api.SetBaseUrl(server.Url("/api/"));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(api.LastClockCheck(), 0);
    int32_t status = 0;
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "welcome");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(api.ClockOffset(), -5);
    const std::vector<CRecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(IsClockCheck(requests[1]));
}

TEST_F(ApiCallClock, ClockCheckAnswers) {
    // Each answer follows a check that set the offset to 11; the expected
    // offsets follow the ASCII-to-integer rule and "only a 200 counts".
    struct Case {
        int status;
        const char* body;
        int64_t offset;
    };
    const Case cases[] = {
        {200, "-37", -37},
        {200, "42 and text", 42},
        {200, "  +7", 7},
        {200, "letters", 0},
        {200, "", 0},
        {500, "99", 11},
        {404, "99", 11},
        {401, "99", 11},
        {200, "4102444800", 4102444800},
    };
    for (const Case& c : cases) {
        CScriptedServer server(Answers({HttpResponse(200, "11"), HttpResponse(c.status, c.body)}));
        ASSERT_TRUE(server.Ready());
        fakeTime = kStart;
        api.SetBaseUrl(server.Url("/api/"));
        api.CheckTime();
        ASSERT_EQ(api.ClockOffset(), 11);
        fakeTime = kStart + 100;
        api.CheckTime();
        EXPECT_EQ(api.ClockOffset(), c.offset) << c.status << " " << c.body;
        EXPECT_EQ(api.LastClockCheck(), kStart + 100) << "recorded whatever the answer";
    }
}

// An offset far beyond any clock saturates; the timestamps built with it
// saturate too instead of overflowing.
TEST_F(ApiCallClock, HugeOffsetsSaturate) {
    const int64_t maximum = std::numeric_limits<int64_t>::max();
    const struct {
        const char* body;
        std::string timestamp;
    } cases[] = {
        {"99999999999999999999", "&timestamp=" + std::to_string(maximum) + "&"},
        // The offset saturates at -maximum, which the clock still adds to.
        {"-99999999999999999999", "&timestamp=" + std::to_string(kStart - maximum) + "&"},
    };
    for (const auto& c : cases) {
        CScriptedServer server(Answers({HttpResponse(200, c.body)}));
        ASSERT_TRUE(server.Ready());
        fakeTime = kStart;
        api.SetBaseUrl(server.Url("/api/"));
        api.CheckTime();
        const std::string query = api.BuildSignedQuery("login", "{}", false);
        EXPECT_NE(query.find(c.timestamp), std::string::npos) << query;
    }
}

TEST_F(ApiCallClock, UnreachableServer) {
    CScriptedServer server(Answers({HttpResponse(200, "11")}));
    ASSERT_TRUE(server.Ready());
    api.SetBaseUrl(server.Url("/api/"));
    api.CheckTime();
    const CClosedPort closed;
    fakeTime = kStart + 50;
    api.SetBaseUrl(closed.Url("/api/"));
    api.CheckTime();
    EXPECT_EQ(api.ClockOffset(), 11);
    EXPECT_EQ(api.LastClockCheck(), kStart + 50);
    EXPECT_EQ(api.LastFailure(), EHttpFailure::kConnectionRefused);
    int32_t status = -1;
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(api.LastFailure(), EHttpFailure::kConnectionRefused) << "handed on from the request";
}

TEST_F(ApiCallClock, OtherStatusesComeBackWithTheirBody) {
    CScriptedServer server(Answers({HttpResponse(200, "0"), HttpResponse(500, "broken"),
                                    HttpResponse(404, "no such method")}));
    ASSERT_TRUE(server.Ready());
    api.SetBaseUrl(server.Url("/api/"));
    api.CheckTime();
    fakeTime = kStart + 100;
    int32_t status = 0;
    EXPECT_EQ(api.Call("glStats", "{}", status, "POST"), "broken");
    EXPECT_EQ(status, 500);
    EXPECT_EQ(api.Call("nothing", "{}", status, "POST"), "no such method");
    EXPECT_EQ(status, 404);
    EXPECT_EQ(server.Requests().size(), 3u) << "no clock check for these";
}

// The total limit bounds a call as a whole: the refused call, the clock check
// and the repetition share it, so a check that trickles cannot extend it.
TEST_F(ApiCallClock, TheTotalLimitCoversTheClockCheck) {
    CScriptedServer server([](const CRecordedRequest& request, size_t) {
        if (!IsClockCheck(request)) {
            return CScript(HttpResponse(401, "stale"));
        }
        CScript trickle;
        trickle.packets = {"HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n"};
        trickle.packets.resize(201, "7");
        trickle.gapMs = ScaledMs(100);  // 20 s (in a normal build) for the whole answer
        return trickle;
    });
    ASSERT_TRUE(server.Ready());
    api.SetBaseUrl(server.Url("/api/"));
    CTimeLimits limits;
    limits.idleMs = 5000;
    limits.totalMs = 1500;
    api.SetTimeLimits(limits);
    fakeTime = kStart + 100;
    int32_t status = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "stale");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(limits.totalMs));
    EXPECT_LT(elapsed, std::chrono::milliseconds(limits.totalMs + ScaledMs(4000)));
    EXPECT_EQ(status, 401) << "the check failed, so the refusal stands";
    EXPECT_EQ(api.ClockOffset(), 0);
    EXPECT_EQ(server.Requests().size(), 2u) << "the call and the check, no repetition";
}

TEST_F(ApiCallClock, ACancelFromAnotherThreadEndsTheCallAndSendsNothingFurther) {
    // The call is refused, and the clock check that follows never answers:
    // only the cancel ends the wait within the test's margin.
    CScriptedServer server([](const CRecordedRequest& request, size_t) {
        CScript silent;
        return IsClockCheck(request) ? silent : CScript(HttpResponse(401, "stale"));
    });
    ASSERT_TRUE(server.Ready());
    api.SetBaseUrl(server.Url("/api/"));
    CTimeLimits limits;
    limits.idleMs = ScaledMs(120 * 1000);
    limits.totalMs = ScaledMs(120 * 1000);
    api.SetTimeLimits(limits);
    fakeTime = kStart + 100;
    int32_t status = -1;
    const auto start = std::chrono::steady_clock::now();
    std::thread canceller([this, &server] {
        // Once the check's connection is there, the call is waiting in it.
        while (server.Requests().size() < 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        api.Cancel();
    });
    api.Call("login", "{}", status, "POST");
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ScaledMs(30000)));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(api.LastFailure(), EHttpFailure::kCancelled);
    EXPECT_EQ(server.Requests().size(), 2u) << "no repetition after the cancel";

    // Cancelled calls send nothing until the cancel is reset.
    api.Call("login", "{}", status, "POST");
    EXPECT_EQ(api.LastFailure(), EHttpFailure::kCancelled);
    EXPECT_EQ(server.Requests().size(), 2u);
    api.ResetCancel();
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "stale");
    EXPECT_EQ(server.Requests().size(), 3u) << "the call, and no check within two seconds";
}

}  // namespace
