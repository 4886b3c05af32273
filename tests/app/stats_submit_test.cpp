// SubmitStats through the real web API client: what the log shows after a
// report with status 200, with an error status and with no server at all,
// and what travels (the document, UTF-8). A scripted loopback server gives
// exact answers; the reference server stores real reports.
#include <gtest/gtest.h>
#include <wx/utils.h>

#include "api/hf_api.h"
#include "tests/app/gui_support.h"
#include "tests/support/host_name.h"
#include "tests/support/reference_server.h"
#include "tests/support/scripted_server.h"
#include "util/flat_json.h"

namespace {

// The statistics of an imaginary driver, with text that needs escaping and
// characters outside ASCII.
const char* const kVersion = "2.1 \"beta\"";
const char* const kRenderer = "Radeon\xe2\x84\xa2 X/1900";
const char* const kVendor = "ATI\\AMD";
const char* const kGlList = "GL_ARB_a GL_EXT_b ";
const char* const kPlatformList = "GLX_ARB_c";
const char* const kPlatformName = "GLX";

void Submit(CTestDialog& dialog) {
    dialog.SubmitStats(wxString::FromUTF8(kVersion), wxString::FromUTF8(kRenderer),
                       wxString::FromUTF8(kVendor), wxString::FromUTF8(kGlList),
                       wxString::FromUTF8(kPlatformList), wxString::FromUTF8(kPlatformName));
}

// The document as it must arrive: the values as UTF-8, member order fixed.
CJsonMembers ExpectedMembers() {
    return {
        {"glVersion", kVersion},      {"glRenderer", kRenderer},
        {"glVendor", kVendor},        {"glPlatform", kPlatformName},
        {"glExtensions", kGlList},    {"glPlatformExtensions", kPlatformList},
        {"hostName", FullHostName()},
    };
}

// Undoes form encoding: "+" is a space, "%hh" a byte.
std::string FormDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The "data" parameter of a form-encoded request body.
std::string DataParameter(const std::string& request) {
    const size_t body = request.find("\r\n\r\n");
    if (body == std::string::npos) {
        return std::string();
    }
    const std::string form = "&" + request.substr(body + 4) + "&";
    const size_t start = form.find("&data=");
    if (start == std::string::npos) {
        return std::string();
    }
    const size_t end = form.find('&', start + 6);
    return FormDecode(form.substr(start + 6, end - start - 6));
}

constexpr int kSilentServerLimitMs = 1000;

class ScriptedSubmitTest : public testing::Test {
  protected:
    // Runs one report against a server answering `response` (and closing),
    // or holding the connection open without a word when it is empty.
    wxString SubmitTo(const std::string& response) {
        CScript report;
        if (!response.empty()) {
            report.packets = {response};
        }
        report.closeAfter = !response.empty();
        CScriptedServer server({report});
        CHFApi api;
        api.SetAppKey("key", "secret");
        baseUrl = server.Url("/api/");
        api.SetBaseUrl(baseUrl);
        CTimeLimits limits;
        limits.idleMs = kSilentServerLimitMs;
        api.SetTimeLimits(limits);
        CDialogHolder dialog = MakeShownDialog(&api);
        dialog->detailText->SetValue("earlier text|");
        dialog->detailText->SetInsertionPointEnd();
        Submit(*dialog);
        server.Wait();
        const std::vector<CRecordedRequest> requests = server.Requests();
        request = requests.size() == 1 ? requests[0].text : std::string();
        return dialog->detailText->GetValue();
    }

    std::string request;
    std::string baseUrl;
};

TEST_F(ScriptedSubmitTest, LogAfterStatus200EndsWithBodyAndDone) {
    const wxString log = SubmitTo("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
    EXPECT_EQ(log, "earlier text|Submitting... OK\nDone!\n");
    EXPECT_EQ(request.rfind("POST /api/glStats HTTP/1.1\r\n", 0), 0u) << request;
    CJsonMembers members;
    ASSERT_TRUE(ReadFlatJsonObject(DataParameter(request), members)) << request;
    EXPECT_EQ(members, ExpectedMembers());
}

TEST_F(ScriptedSubmitTest, LogAfterAnErrorStatusShowsTheStatusAndTheServersText) {
    const struct {
        const char* response;
        const char* log;
    } cases[] = {
        // The server's text, its first line only, goes with the sentence.
        {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 9\r\n\r\nOops\nmore",
         "earlier text|Submitting... \nError 500!\nThe web API answered 500. The web API said: "
         "\"Oops\"\n"},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
         "earlier text|Submitting... \nError 404!\nThe web API address was not found (404): "
         "BASE (it must name the web API's path, ending in \"/\").\n"},
        {"HTTP/1.1 503 Busy\r\nRetry-After: 30\r\nContent-Length: 4\r\n\r\nbusy",
         "earlier text|Submitting... \nError 503!\nThe web API is busy (503). Try again in 30 "
         "seconds. The web API said: \"busy\"\n"},
        // Not an HTTP answer: no status was read.
        {"garbage\r\n\r\n",
         "earlier text|Submitting... \nError 0!\nThe web API's answer was not valid HTTP.\n"},
        // Accepts the connection and never answers.
        {"", "earlier text|Submitting... \nError 0!\nNo answer from the web API in 1 second.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        const wxString log = SubmitTo(c.response);
        wxString expected = c.log;
        expected.Replace("BASE", baseUrl);
        EXPECT_EQ(log, expected);
    }
}

TEST(SubmitStatsTest, NoServerGivesErrorZero) {
    CHFApi api;
    api.SetAppKey("key", "secret");
    api.SetBaseUrl("http://127.0.0.1:1/api/");
    CDialogHolder dialog = MakeShownDialog(&api);
    Submit(*dialog);
    EXPECT_EQ(dialog->detailText->GetValue(),
              "Submitting... \nError 0!\nThe web API at 127.0.0.1:1 refused the connection.\n");
}

class ReferenceSubmitTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.Ready()) << server.Error(); }
    CReferenceServer server;
};

TEST_F(ReferenceSubmitTest, StoredReportIsTheDocumentAndTheLogSaysDone) {
    CHFApi api;
    api.SetAppKey(server.AppKey(), server.Secret());
    api.SetBaseUrl(server.BaseUrl());
    api.SetCredentials(server.User(), server.Password());
    CDialogHolder dialog = MakeShownDialog(&api);
    Submit(*dialog);
    const wxString log = dialog->detailText->GetValue();
    EXPECT_TRUE(log.StartsWith("Submitting... ")) << log;
    EXPECT_TRUE(log.EndsWith("\nDone!\n")) << log;
    // The server's answer sits between, on one line.
    const wxString answer = log.Mid(14, log.length() - 14 - 7);
    EXPECT_FALSE(answer.empty());
    EXPECT_FALSE(answer.Contains("\n"));

    const std::vector<CReportRow> reports = server.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].userName, server.User());
    CJsonMembers members;
    ASSERT_TRUE(ReadFlatJsonObject(reports[0].document, members)) << reports[0].document;
    EXPECT_EQ(members, ExpectedMembers());
}

TEST_F(ReferenceSubmitTest, RefusedReportShowsTheStatusAndStoresNothing) {
    CHFApi api;
    api.SetAppKey(server.AppKey(), "WrongSecretWrongSecretWrong");
    api.SetBaseUrl(server.BaseUrl());
    api.SetCredentials(server.User(), server.Password());
    CDialogHolder dialog = MakeShownDialog(&api);
    Submit(*dialog);
    const wxString log = dialog->detailText->GetValue();
    EXPECT_TRUE(log.StartsWith("Submitting... ")) << log;
    EXPECT_TRUE(log.Contains("\nError 401!\nThe web API refused this program's signature: "))
        << log;
    EXPECT_TRUE(log.EndsWith(" The web API said: \"request refused\"\n")) << log;
    EXPECT_EQ(server.Reports().size(), 0u);
}

}  // namespace
