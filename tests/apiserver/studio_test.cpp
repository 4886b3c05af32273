// The studio page: its own password, the summary of the stored reports with
// the program's verdict and feature rows, agreement with list-reports, the
// upgrade of a database from before the results were kept, and the page and
// a what-if answer as a person sees them in a real browser (headless
// Chromium).
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/apiserver/first_layout.h"
#include "tests/apiserver/server_fixture.h"
#include "tests/support/devtools_browser.h"
#include "util/sha256.h"

namespace {

constexpr int kBrowserTimeoutMs = 120000;
// Letters, digits and dashes only, so that it goes into a URL as it is.
const char kStudioPassword[] = "studio-secret-7";

// Drivers whose verdict and feature rows follow from the program's rules:
// the verdict from the version alone (4.0: "120%", 3.0: "Definitely", 2.0:
// "Yes", 1.5: "Just", 1.2: "No"); shaders pass from 2.0 and pass with
// reservations on the two ARB shader extensions; framebuffer objects from
// 3.0 or ARB_framebuffer_object or EXT_framebuffer_object with blitting; the
// panel needs them, water both, shadows also array textures or 3.0.
struct CDriver {
    const char* version;
    const char* renderer;
    const char* extensions;
    const char* verdict;
    const char* rows;  // P pass, C conditional, F fail; shaders, FBO, panel, water, shadows, all
};
const CDriver kDrivers[] = {
    {"4.5 (Compatibility Profile) Mesa 22.3.6", "llvmpipe (LLVM 15.0.6, 256 bits)", "", "120%",
     "PPPPPP"},
    {"2.1 Mesa 10.0", "Mesa DRI Intel(R) 945GM <i>",
     "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_EXT_framebuffer_object", "Yes", "PFFFFF"},
    {"1.4.0 - Build 4.14.10.4543", "GDI Generic", "GL_ARB_multitexture", "No", "FFFFFF"},
    {"1.5.0 NVIDIA 96.43", "GeForce FX 5200",
     "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_framebuffer_object GL_EXT_texture_array",
     "Just", "CPPPPP"},
};

std::string DriverDocument(const CDriver& driver, int n) {
    return "{\"glVersion\":\"" + std::string(driver.version) + "\",\"glRenderer\":\"" +
           driver.renderer + "\",\"glVendor\":\"v\",\"glPlatform\":\"GLX\",\"glExtensions\":\"" +
           driver.extensions + "\",\"glPlatformExtensions\":\"\",\"hostName\":\"host" +
           std::to_string(n) + "\"}";
}

// The number in the element with `id`, or -1.
long NumberById(const std::string& html, const std::string& id) {
    std::smatch match;
    if (!std::regex_search(html, match, std::regex("id=\"" + id + "\">([0-9]+)<"))) {
        return -1;
    }
    return std::atol(match[1].str().c_str());
}

// The count in the table row that starts with the cell `name`, or -1.
long TableCount(const std::string& html, const std::string& name) {
    std::string cell = "<td>" + name + "</td><td class=\"n\">";
    size_t at = html.find(cell);
    return at == std::string::npos ? -1 : std::atol(html.c_str() + at + cell.size());
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class ApiServerStudio : public ApiServerFixture {
  protected:
    void SetUp() override {
        ApiServerFixture::SetUp();
        CProcessResult result;
        ASSERT_TRUE(
            server.RunCommand({"set-admin-password"}, std::string(kStudioPassword) + "\n", result));
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    // Sends `copies` reports of each driver, interleaved; returns how many.
    int SendReports(int copies) {
        int sent = 0;
        for (int copy = 0; copy < copies; ++copy) {
            for (const CDriver& driver : kDrivers) {
                CRawResponse answer =
                    Post("glStats", Signed("glStats", DriverDocument(driver, sent)).Form(),
                         Credentials());
                EXPECT_EQ(answer.status, 200) << answer.body;
                ++sent;
            }
        }
        return sent;
    }
    CRawResponse Page(const std::string& authorization, const std::string& method = "GET") {
        return RawExchange(server.Port(), RawRequest(method, "/studio/", "", authorization));
    }
};

TEST_F(ApiServerStudio, OnlyTheStudioPasswordOpensThePage) {
    struct Case {
        const char* why;
        std::string authorization;
        int status;
    };
    const Case cases[] = {
        {"no credentials", "", 401},
        {"wrong password", BasicAuth("studio", "guess"), 401},
        {"a player's credentials", BasicAuth(server.User(), server.Password()), 401},
        {"the studio password, any user name", BasicAuth("anyone", kStudioPassword), 200},
    };
    for (const Case& c : cases) {
        CRawResponse answer = Page(c.authorization);
        ASSERT_TRUE(answer.ok) << c.why;
        EXPECT_EQ(answer.status, c.status) << c.why;
        if (c.status == 401) {
            EXPECT_NE(HeaderValue(answer, "WWW-Authenticate").find("Basic realm="),
                      std::string::npos)
                << c.why;
        } else {
            EXPECT_EQ(HeaderValue(answer, "Content-Type"), "text/html; charset=utf-8");
        }
    }
    // The studio password is no player's: it signs in to no account.
    CSignedCall call;
    call.key = server.AppKey();
    call.secret = server.Secret();
    EXPECT_EQ(RawExchange(server.Port(), RawRequest("POST", "/api/login", call.Form(),
                                                    BasicAuth("studio", kStudioPassword)))
                  .status,
              401);
    EXPECT_EQ(Page(BasicAuth("s", kStudioPassword), "POST").status, 405);
}

TEST_F(ApiServerStudio, ThePageLoadsNothingAndStaysOutOfCachesAndFrames) {
    SendReports(1);
    CRawResponse page = Page(BasicAuth("studio", kStudioPassword));
    ASSERT_EQ(page.status, 200);
    // Its one style element, by the hash the policy allows; no script, no
    // style attribute, nothing loaded from elsewhere.
    std::smatch style;
    ASSERT_TRUE(std::regex_search(page.body, style, std::regex("<style>([^<]*)</style>")));
    CSHA256 hash;
    hash.HashString(style[1].str());
    std::string digest(reinterpret_cast<const char*>(hash.Digest().get()), CSHA256::kDigestSize);
    EXPECT_EQ(HeaderValue(page, "Content-Security-Policy"),
              "default-src 'none'; style-src 'sha256-" + Base64(digest) +
                  "'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'");
    EXPECT_EQ(Occurrences(page.body, "<style"), 1u);
    for (const char* part : {"<script", "style=", "src="}) {
        EXPECT_EQ(page.body.find(part), std::string::npos) << part;
    }
    // Its only links are to the reports' own pages and to the four exports.
    EXPECT_EQ(Occurrences(page.body, "href="),
              Occurrences(page.body, "href=\"/studio/reports/") +
                  Occurrences(page.body, "href=\"/studio/export/"));
    EXPECT_EQ(Occurrences(page.body, "href=\"/studio/reports/"), std::size(kDrivers));
    EXPECT_EQ(Occurrences(page.body, "href=\"/studio/export/"), 4u);
    // Two forms, the filters' and the what-if's, which go to the page
    // itself.
    EXPECT_EQ(Occurrences(page.body, "<form"), 2u);
    for (const char* form : {"filters", "what-if"}) {
        EXPECT_NE(page.body.find("<form id=\"" + std::string(form) +
                                 "\" method=\"get\" action=\"/studio/\">"),
                  std::string::npos)
            << form;
    }
    EXPECT_EQ(HeaderValue(page, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(HeaderValue(page, "Cache-Control"), "no-store");
    EXPECT_EQ(HeaderValue(page, "Referrer-Policy"), "no-referrer");
    // Every other answer is taken for its stated type too: the request for
    // a password, the API's answers and the server's own refusals.
    const CRawResponse others[] = {
        Page(""),
        RawExchange(server.Port(),
                    RawRequest("GET", "/api/?timeCheck=" + std::to_string(LocalNow()), "")),
        Post("login", Signed("login", "{}").Form(), Credentials()),
        RawExchange(server.Port(), "DELETE /api/ HTTP/1.1\r\nHost: x\r\n\r\n"),
    };
    for (const CRawResponse& other : others) {
        EXPECT_EQ(HeaderValue(other, "X-Content-Type-Options"), "nosniff") << other.headers;
    }
}

// The newest report's id, from the first link of the recent-reports table.
std::string NewestReportPath(const std::string& html) {
    std::smatch link;
    return std::regex_search(html, link, std::regex("href=\"(/studio/reports/[0-9]+)\""))
               ? link[1].str()
               : std::string();
}

TEST_F(ApiServerStudio, AReportsPageShowsItsDocumentVerdictRowsAndDiagnosis) {
    SendReports(1);
    const std::string password = BasicAuth("studio", kStudioPassword);
    CRawResponse summary = Page(password);
    ASSERT_EQ(summary.status, 200);
    // The newest is the last driver sent, the GeForce: "Just", shaders
    // with reservations, the rest passing.
    const std::string path = NewestReportPath(summary.body);
    ASSERT_FALSE(path.empty()) << summary.body;
    auto get = [&](const std::string& target, const std::string& authorization) {
        return RawExchange(server.Port(), RawRequest("GET", target, "", authorization));
    };
    CRawResponse page = get(path, password);
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_EQ(HeaderValue(page, "Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(HeaderValue(page, "Content-Security-Policy"),
              HeaderValue(summary, "Content-Security-Policy"));
    EXPECT_EQ(HeaderValue(page, "Cache-Control"), "no-store");
    EXPECT_NE(page.body.find("<span id=\"verdict\">Just</span>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("pass?</span>"), std::string::npos);
    EXPECT_EQ(Occurrences(page.body, ">pass</span>"), 5u);
    // The document, one member a line, escaped.
    EXPECT_NE(page.body.find("<pre id=\"document\">{\n  &quot;glVersion&quot;: &quot;1.5.0 "
                             "NVIDIA 96.43&quot;,\n  &quot;glRenderer&quot;: &quot;GeForce FX "
                             "5200&quot;,"),
              std::string::npos)
        << page.body;
    // The diagnosis from the GL strings: shaders pass only through
    // extensions, said in the program's own words.
    EXPECT_NE(page.body.find("feature-by-extension"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("id=\"diagnosis-note\""), std::string::npos);
    for (const char* part : {"<script", "style=", "src="}) {
        EXPECT_EQ(page.body.find(part), std::string::npos) << part;
    }
    // The Intel driver's renderer carries markup, shown as text.
    std::string intel = path.substr(0, path.rfind('/') + 1) +
                        std::to_string(std::stoll(path.substr(path.rfind('/') + 1)) - 2);
    CRawResponse escaped = get(intel, password);
    ASSERT_EQ(escaped.status, 200);
    EXPECT_EQ(escaped.body.find("<i>"), std::string::npos);
    EXPECT_NE(escaped.body.find("945GM &lt;i&gt;"), std::string::npos);

    struct Case {
        std::string target;
        std::string authorization;
        int status;
    };
    const std::string prefix = "/studio/reports/";
    const Case cases[] = {
        {path, "", 401},
        {path, BasicAuth(server.User(), server.Password()), 401},
        {prefix + "999999", password, 404},
        {prefix, password, 404},
        {prefix + "0", password, 404},
        {prefix + "01", password, 404},
        {prefix + "-1", password, 404},
        {prefix + "1x", password, 404},
        {prefix + "1/", password, 404},
        {prefix + "99999999999999999999", password, 404},
        {prefix + "%31", password, 404},
        {path + "?x=1", password, 200},
    };
    for (const Case& c : cases) {
        CRawResponse answer = get(c.target, c.authorization);
        EXPECT_EQ(answer.status, c.status) << c.target;
    }
    EXPECT_EQ(RawExchange(server.Port(), RawRequest("POST", path, "", password)).status, 405);
}

TEST(ApiServerStudioOff, WithoutAPasswordThePageIsOff) {
    CReferenceServer server;
    ASSERT_TRUE(server.Ready()) << server.Error();
    CRawResponse answer =
        RawExchange(server.Port(),
                    RawRequest("GET", "/studio/", "", BasicAuth(server.User(), server.Password())));
    EXPECT_EQ(answer.status, 404);
    EXPECT_NE(answer.body.find("set-admin-password"), std::string::npos) << answer.body;
}

TEST_F(ApiServerStudio, PageAndListReportsAgree) {
    constexpr int kCopies = 3;
    int sent = SendReports(kCopies);
    CRawResponse page = Page(BasicAuth("studio", kStudioPassword));
    ASSERT_EQ(page.status, 200);
    const std::string& html = page.body;
    CProcessResult listed;
    ASSERT_TRUE(server.RunCommand({"list-reports"}, "", listed));
    ASSERT_EQ(listed.exitCode, 0) << listed.err;

    EXPECT_EQ(NumberById(html, "report-count"), sent);
    EXPECT_NE(listed.out.find(std::to_string(sent) + " report(s)"), std::string::npos);
    // Two of the four drivers fail a row ("Just" passes with reservations).
    EXPECT_EQ(NumberById(html, "failing-count"), 2 * kCopies);
    for (const CDriver& driver : kDrivers) {
        std::string line = std::string("verdict=\"") + driver.verdict + "\" rows=" + driver.rows;
        EXPECT_EQ(Occurrences(listed.out, line), static_cast<size_t>(kCopies)) << line;
        EXPECT_EQ(TableCount(html, driver.verdict), kCopies) << driver.verdict;
    }
    // Each verdict is a quarter of the reports.
    size_t verdicts = html.find("id=\"verdicts\"");
    ASSERT_NE(verdicts, std::string::npos);
    std::string verdictTable = html.substr(verdicts, html.find("</table>", verdicts) - verdicts);
    EXPECT_EQ(Occurrences(verdictTable, "<td class=\"n\">25.0%</td>"), std::size(kDrivers));
    // Feature rows: shaders pass twice, pass with reservations once, fail once.
    EXPECT_NE(html.find("<td>Shaders test</td><td class=\"n\">6 (50.0%)</td><td class=\"n\">3 "
                        "(25.0%)</td><td class=\"n\">3 (25.0%)</td>"),
              std::string::npos);
    // Renderers and versions, with the markup in a renderer shown as text.
    EXPECT_EQ(TableCount(html, "Mesa DRI Intel(R) 945GM &lt;i&gt;"), kCopies);
    EXPECT_EQ(html.find("945GM <i>"), std::string::npos);
    EXPECT_EQ(TableCount(html, "1.5.0 NVIDIA 96.43"), kCopies);
    // Missing extensions are those that alone would change a failing row:
    // ARB_framebuffer_object for both failing drivers, the EXT blit for
    // the one with EXT framebuffer objects; one shader extension alone,
    // or one unrelated to any row, changes nothing.
    EXPECT_EQ(TableCount(html, "GL_ARB_framebuffer_object"), 2 * kCopies);
    EXPECT_EQ(TableCount(html, "GL_EXT_framebuffer_blit"), kCopies);
    EXPECT_EQ(TableCount(html, "GL_ARB_vertex_shader"), -1);
    EXPECT_EQ(TableCount(html, "GL_ARB_debug_output"), -1);
    // The newest report comes first in the recent table.
    size_t recent = html.find("id=\"recent\"");
    ASSERT_NE(recent, std::string::npos);
    const std::string newest = std::to_string(sent);
    EXPECT_NE(html.find("<td class=\"n\"><a href=\"/studio/reports/" + newest + "\">" + newest +
                            "</a></td>",
                        recent),
              std::string::npos);
    EXPECT_NE(html.find("<svg id=\"verdict-chart\""), std::string::npos);
}

TEST(ApiServerStudioUpgrade, ReportsFromTheFirstLayoutGetResults) {
    // A database as the first layout wrote it: no results, and a document
    // from before documents were checked.
    CReferenceServer fixture;
    ASSERT_TRUE(fixture.Ready()) << fixture.Error();
    std::string path = fixture.Folder() + "/old.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kFirstLayoutSql, nullptr, nullptr, nullptr), SQLITE_OK);
    const char* kFirstReports =
        "INSERT INTO applications VALUES (1, 'old', 'K', 'S', 0);"
        "INSERT INTO accounts VALUES (1, 'olduser', x'00', x'00', 1, 0);"
        "INSERT INTO reports VALUES (1, 1, 1, 1700000000, '{}');";
    ASSERT_EQ(sqlite3_exec(db, kFirstReports, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO reports VALUES (2, 1, 1, 1700000001, ?1)", -1,
                                 &insert, nullptr),
              SQLITE_OK);
    std::string document = DriverDocument(kDrivers[3], 0);
    sqlite3_bind_blob(insert, 1, document.data(), static_cast<int>(document.size()),
                      SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(db);

    CProcessResult listed;
    ASSERT_TRUE(RunProcess({CReferenceServer::BinaryPath(), "list-reports", "--db", path}, "",
                           listed, 30000));
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("report 1 2023-11-14T22:13:20Z user=olduser app=old "
                              "verdict=\"unreadable\" rows=\n{}\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("report 2 2023-11-14T22:13:21Z user=olduser app=old "
                              "verdict=\"Just\" rows=CPPPPP\n"),
              std::string::npos)
        << listed.out;
    // Opening again finds the new layout and changes nothing.
    CProcessResult again;
    ASSERT_TRUE(RunProcess({CReferenceServer::BinaryPath(), "list-reports", "--db", path}, "",
                           again, 30000));
    EXPECT_EQ(again.out, listed.out);
}

// Runs headless Chromium with its own throwaway profile.
CProcessResult RunChromium(const std::string& profile, std::vector<std::string> args) {
    std::vector<std::string> argv = HeadlessChromium("--headless");
    argv.push_back("--user-data-dir=" + profile);
    argv.insert(argv.end(), args.begin(), args.end());
    CProcessResult result;
    RunProcess(argv, "", result, kBrowserTimeoutMs);
    return result;
}

TEST_F(ApiServerStudio, ABrowserShowsTheSummary) {
    constexpr int kCopies = 5;
    int sent = SendReports(kCopies);
    std::string url = "http://studio:" + std::string(kStudioPassword) +
                      "@127.0.0.1:" + std::to_string(server.Port()) + "/studio/";
    std::string profile = server.Folder() + "/chromium-profile";

    // The browser's console, where it reports whatever the page's policy
    // blocked, goes to stderr.
    CProcessResult dom =
        RunChromium(profile, {"--enable-logging=stderr", "--v=0", "--dump-dom", url});
    ASSERT_EQ(dom.exitCode, 0) << dom.err;
    EXPECT_EQ(dom.err.find("Content Security Policy"), std::string::npos) << dom.err;
    // What a person reads: the heading, the count, each verdict with its
    // share, the row table and the chart.
    EXPECT_NE(dom.out.find("Duskward player reports"), std::string::npos) << dom.out;
    EXPECT_EQ(NumberById(dom.out, "report-count"), sent);
    for (const CDriver& driver : kDrivers) {
        EXPECT_EQ(TableCount(dom.out, driver.verdict), kCopies) << driver.verdict;
    }
    EXPECT_NE(dom.out.find(">25.0%</text>"), std::string::npos) << "the chart's labels";
    const size_t verdictChart = dom.out.find("id=\"verdict-chart\"");
    ASSERT_NE(verdictChart, std::string::npos);
    EXPECT_EQ(Occurrences(
                  dom.out.substr(verdictChart, dom.out.find("</svg>", verdictChart) - verdictChart),
                  "<rect "),
              std::size(kDrivers));
    EXPECT_NE(dom.out.find("Every test passed test"), std::string::npos);

    // The what-if form's answer, at the address the form sends its fields
    // to: of the three drivers that run today, only 4.5 has 3.3 and passes
    // shadows; the lost renderers are listed with their machines.
    CProcessResult whatIf = RunChromium(
        profile, {"--enable-logging=stderr", "--v=0", "--dump-dom", url + "?gl=3.3&ext=&row4=1"});
    ASSERT_EQ(whatIf.exitCode, 0) << whatIf.err;
    EXPECT_EQ(whatIf.err.find("Content Security Policy"), std::string::npos) << whatIf.err;
    EXPECT_EQ(NumberById(whatIf.out, "what-if-meeting"), kCopies);
    EXPECT_EQ(NumberById(whatIf.out, "what-if-today"), 3 * kCopies);
    size_t lost = whatIf.out.find("id=\"lost-renderers\"");
    ASSERT_NE(lost, std::string::npos) << whatIf.out;
    std::string lostTable = whatIf.out.substr(lost, whatIf.out.find("</table>", lost) - lost);
    EXPECT_EQ(TableCount(lostTable, "GeForce FX 5200"), kCopies);
    EXPECT_EQ(TableCount(lostTable, "Mesa DRI Intel(R) 945GM &lt;i&gt;"), kCopies);
    EXPECT_EQ(TableCount(lostTable, "llvmpipe (LLVM 15.0.6, 256 bits)"), -1);
    EXPECT_NE(whatIf.out.find("value=\"3.3\""), std::string::npos) << "the form keeps its values";

    // A report's page, from the recent-reports table's link.
    std::string reportPath = NewestReportPath(dom.out);
    ASSERT_FALSE(reportPath.empty()) << dom.out;
    std::string reportUrl = "http://studio:" + std::string(kStudioPassword) +
                            "@127.0.0.1:" + std::to_string(server.Port()) + reportPath;
    CProcessResult report =
        RunChromium(profile, {"--enable-logging=stderr", "--v=0", "--dump-dom", reportUrl});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_EQ(report.err.find("Content Security Policy"), std::string::npos) << report.err;
    EXPECT_NE(report.out.find("<span id=\"verdict\">Just</span>"), std::string::npos) << report.out;
    // A text node's quotes come back unescaped from the browser.
    EXPECT_NE(report.out.find("\"glRenderer\": \"GeForce FX 5200\""), std::string::npos);
    EXPECT_NE(report.out.find("feature-by-extension"), std::string::npos);
    std::string reportShot = std::filesystem::current_path().string() + "/studio-report.png";
    std::filesystem::remove(reportShot);
    CProcessResult reportScreenshot = RunChromium(
        profile,
        {"--hide-scrollbars", "--window-size=1100,1400", "--screenshot=" + reportShot, reportUrl});
    ASSERT_EQ(reportScreenshot.exitCode, 0) << reportScreenshot.err;
    EXPECT_TRUE(std::filesystem::exists(reportShot));
    // The weekly trends: the chart, and the weeks' table whose reports add
    // up to those sent (all in this week, or two if the test spans Monday).
    EXPECT_NE(dom.out.find("<svg id=\"trend-chart\""), std::string::npos);
    long weeklyReports = 0;
    const std::regex weekRow(
        "<tr><td>[0-9]{4}-W[0-9]{2}</td><td>[-0-9]{10}</td><td "
        "class=\"n\">([0-9]+)</td>");
    for (std::sregex_iterator row(dom.out.begin(), dom.out.end(), weekRow), end; row != end;
         ++row) {
        weeklyReports += std::atol((*row)[1].str().c_str());
    }
    EXPECT_EQ(weeklyReports, sent);
    // A range of days without reports, at the address the filters' form
    // sends its fields to, keeps its values.
    CProcessResult range = RunChromium(profile, {"--enable-logging=stderr", "--v=0", "--dump-dom",
                                                 url + "?from=1970-01-01&to=1970-01-07"});
    ASSERT_EQ(range.exitCode, 0) << range.err;
    EXPECT_EQ(range.err.find("Content Security Policy"), std::string::npos) << range.err;
    EXPECT_NE(range.out.find("No reports in these weeks."), std::string::npos) << range.out;
    EXPECT_EQ(range.out.find("id=\"trend-chart\""), std::string::npos);
    EXPECT_NE(range.out.find("value=\"1970-01-07\""), std::string::npos);
    // The filters: every report came from GLX with the vendor "v"; under
    // WGL there is no machine, and the what-if carries the filters along.
    const struct {
        const char* query;
        long machines;
    } filtered[] = {{"?platform=GLX&vendor=v", sent}, {"?platform=WGL&vendor=", 0}};
    for (const auto& view : filtered) {
        SCOPED_TRACE(view.query);
        CProcessResult page = RunChromium(
            profile, {"--enable-logging=stderr", "--v=0", "--dump-dom", url + view.query});
        ASSERT_EQ(page.exitCode, 0) << page.err;
        EXPECT_EQ(page.err.find("Content Security Policy"), std::string::npos) << page.err;
        EXPECT_EQ(NumberById(page.out, "machine-count"), view.machines);
        EXPECT_EQ(NumberById(page.out, "report-count"), sent);
        EXPECT_NE(page.out.find("id=\"filters-shown\">Only the machines on "), std::string::npos);
    }

    // Screenshots of the views for the README: the what-if's answer and the
    // weekly trends of one platform.
    for (const auto& [name, query] :
         {std::pair<const char*, const char*>{"studio-what-if.png", "?gl=3.3&ext=&row4=1"},
          {"studio-trends.png", "?platform=GLX"}}) {
        std::string view = std::filesystem::current_path().string() + "/" + name;
        std::filesystem::remove(view);
        CProcessResult taken = RunChromium(profile, {"--hide-scrollbars", "--window-size=1100,3400",
                                                     "--screenshot=" + view, url + query});
        ASSERT_EQ(taken.exitCode, 0) << taken.err;
        EXPECT_TRUE(std::filesystem::exists(view)) << name;
    }

    // The screenshot shows more than a blank page: ImageMagick counts its
    // colours.
    std::string shot = std::filesystem::current_path().string() + "/studio.png";
    std::filesystem::remove(shot);
    CProcessResult screenshot = RunChromium(
        profile, {"--hide-scrollbars", "--window-size=1100,2200", "--screenshot=" + shot, url});
    ASSERT_EQ(screenshot.exitCode, 0) << screenshot.err;
    ASSERT_TRUE(std::filesystem::exists(shot));
    CProcessResult colours;
    ASSERT_TRUE(
        RunProcess({"/usr/bin/convert", shot, "-format", "%k", "info:"}, "", colours, 30000));
    EXPECT_GT(std::atoi(colours.out.c_str()), 16) << colours.out << colours.err;
}

}  // namespace
