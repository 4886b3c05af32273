// The DevTools driver of headless Chromium against a loopback server of the
// test's own: the credentials it sends, what the console reports with and
// without a policy that refuses script, and a download a clicked link
// offers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/devtools_browser.h"
#include "tests/support/scripted_server.h"

namespace {

// Sent as the download's body and later compared byte for byte with the file the browser saved.
const char kCsv[] = "time,renderer\n2026-12-31T12:00:00Z,llvmpipe\n";

// Each header in `headers` must bring its own CR LF, since Content-Length is appended straight
// after it. The length is taken from the body: for kCsv, a 14-byte heading and a 30-byte row give
// 44.
std::string Answer(const std::string& headers, const std::string& body) {
    return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// "/strict" and "/open" show the same page with a script and a link to a
// download, the first under a policy that allows no script.
CScript Respond(const CRecordedRequest& request, size_t) {
    // The script is inline, so default-src 'none' refuses it: with no script-src given, script
    // falls back to default-src.
    const std::string page =
        "<!DOCTYPE html><title>t</title><script>console.log('the script ran')</script>"
        "<p><a id=\"export\" href=\"/machines.csv\">Export the machines</a></p>";
    CScript script;
    if (request.Target() == "/machines.csv") {
        script =
            CScript(Answer("Content-Type: text/csv\r\nContent-Disposition: attachment; "
                           "filename=\"machines.csv\"\r\n",
                           kCsv));
    } else if (request.Target() == "/strict") {
        script = CScript(Answer(
            "Content-Type: text/html\r\nContent-Security-Policy: default-src 'none'\r\n", page));
    } else if (request.Target() == "/open") {
        script = CScript(Answer("Content-Type: text/html\r\n", page));
    } else {
        // Also answers what a browser may ask for by itself, such as a site icon.
        script =
            CScript("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    script.closeAfter = true;
    return script;
}

// Looks for a part, case-sensitively, so that the browser's wording around it does not matter; an
// empty list gives false.
bool Reported(const std::vector<SBrowserMessage>& messages, const std::string& part) {
    for (const SBrowserMessage& message : messages) {
        if (message.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class DevToolsBrowser : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running without a server or a browser.
    void SetUp() override {
        ASSERT_TRUE(server.Ready());
        ASSERT_TRUE(browser.Start()) << browser.Error();
    }
    // Declared before the browser, so it is destroyed after it and outlives the browser's last
    // requests.
    CScriptedServer server{&Respond};
    CDevToolsBrowser browser;
};

TEST_F(DevToolsBrowser, ReportsWhatThePageRunsOrItsPolicyRefuses) {
    // Set before the first navigation. The colon in the password is deliberate input: Basic
    // credentials are split at the first colon only.
    ASSERT_TRUE(browser.SetBasicCredentials("studio", "pass:word")) << browser.Error();
    struct Case {
        const char* path;
        bool runs;
    };
    // The strict page comes second and must not report "the script ran", so a message left over
    // from the open page would fail it.
    for (const Case& c : {Case{"/open", true}, Case{"/strict", false}}) {
        ASSERT_TRUE(browser.Navigate(server.Url(c.path))) << browser.Error();
        std::string text;
        // The link's text is read in both cases, which shows that the strict page is displayed
        // although its script is refused.
        ASSERT_TRUE(browser.TextOf("#export", text)) << browser.Error();
        EXPECT_EQ(text, "Export the machines");
        std::vector<SBrowserMessage> messages;
        ASSERT_TRUE(browser.Messages(messages)) << browser.Error();
        EXPECT_EQ(Reported(messages, "the script ran"), c.runs) << c.path;
        EXPECT_EQ(Reported(messages, "Content Security Policy"), !c.runs) << c.path;
    }
    std::string html;
    ASSERT_TRUE(browser.OuterHtml(html)) << browser.Error();
    EXPECT_NE(html.find("<a id=\"export\" href=\"/machines.csv\">"), std::string::npos) << html;
    // A selector that matches nothing must give false; `html` is only a place for the output here.
    EXPECT_FALSE(browser.TextOf("#nothing", html));
    bool authorized = false;
    for (const CRecordedRequest& request : server.Requests()) {
        // The Base64 form of user, colon and password as set above. One request carrying it is
        // enough.
        authorized =
            authorized || request.Header("Authorization") == "Basic c3R1ZGlvOnBhc3M6d29yZA==";
    }
    EXPECT_TRUE(authorized) << "the credentials went with the requests";
}

TEST_F(DevToolsBrowser, AClickedLinkOffersADownload) {
    ASSERT_TRUE(browser.Navigate(server.Url("/strict"))) << browser.Error();
    ASSERT_TRUE(browser.Click("#export")) << browser.Error();
    SDownloadOffer offer;
    ASSERT_TRUE(browser.WaitForDownload(offer)) << browser.Error();
    EXPECT_EQ(offer.url, server.Url("/machines.csv"));
    EXPECT_EQ(offer.suggestedFileName, "machines.csv");
    // Read as binary to compare exact bytes; a file that cannot be opened leaves `written` empty
    // and fails the comparison.
    std::ifstream file(offer.path, std::ios::binary);
    std::ostringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), kCsv);
    // The page that offered it is still the one shown.
    std::string url;
    ASSERT_TRUE(browser.Url(url)) << browser.Error();
    EXPECT_EQ(url, server.Url("/strict"));
}

}  // namespace
