// The studio page worked as a person works it in headless Chromium: signed
// in with the studio password, the what-if form filled in and sent with the
// mouse, and its answer read on the page the form led to, with nothing the
// page's policy had to refuse; the answer's screenshot is left in the
// test's working folder as studio-what-if-typed.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/apiserver/server_fixture.h"
#include "tests/support/devtools_browser.h"
#include "verdict/feature_rows.h"
#include "webapi/stats_writer.h"

namespace {

const char kStudioPassword[] = "studio-browser-secret";

// Machines whose answers follow from the program's rules: the verdict from
// the version, shadows from framebuffer objects with array textures or 3.0.
struct SMachine {
    const char* host;
    const char* version;
    const char* renderer;
    const char* extensions;
};
const SMachine kMachines[] = {
    // Meets 3.3 with shadows.
    {"fast", "4.5 (Compatibility Profile) Mesa 22.3.6", "llvmpipe (LLVM 15.0.6, 256 bits)", ""},
    // Runs today ("Yes"), fails shadows: lost.
    {"old-laptop", "2.1 Mesa 10.0", "Mesa DRI Intel(R) 945GM",
     "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_EXT_framebuffer_object"},
    // Runs today ("Just") with shadows, but below 3.3: lost.
    {"old-desktop", "1.5.0 NVIDIA 96.43", "GeForce FX 5200",
     "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_framebuffer_object "
     "GL_EXT_texture_array"},
    // Does not run today ("No"): neither counted today nor lost.
    {"office", "1.4.0 - Build 4.14.10.4543", "GDI Generic", "GL_ARB_multitexture"},
};
// The old laptop is tested this many times: still one machine.
constexpr int kLaptopTests = 3;

class ApiServerStudioBrowser : public ApiServerFixture {
  protected:
    void SetUp() override {
        ApiServerFixture::SetUp();
        CProcessResult result;
        ASSERT_TRUE(
            server.RunCommand({"set-admin-password"}, std::string(kStudioPassword) + "\n", result));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        for (const SMachine& machine : kMachines) {
            int tests = std::string(machine.host) == "old-laptop" ? kLaptopTests : 1;
            for (int n = 0; n < tests; ++n) {
                SStatsValues values;
                values.version = machine.version;
                values.renderer = machine.renderer;
                values.vendor = "v";
                values.platformName = "GLX";
                values.glExtensions = machine.extensions;
                values.hostName = machine.host;
                CRawResponse answer = Post(
                    "glStats", Signed("glStats", BuildStatsDocument(values)).Form(), Credentials());
                ASSERT_EQ(answer.status, 200) << answer.body;
            }
        }
        ASSERT_TRUE(browser.Start()) << browser.Error();
        ASSERT_TRUE(browser.SetBasicCredentials("studio", kStudioPassword)) << browser.Error();
    }

    std::string StudioUrl() const {
        return "http://127.0.0.1:" + std::to_string(server.Port()) + "/studio/";
    }
    // The lost-renderers table's rows as "renderer=machines".
    std::vector<std::string> LostRenderers() {
        std::vector<std::string> rows;
        for (int row = 2;; ++row) {
            std::string prefix = "#lost-renderers tr:nth-child(" + std::to_string(row) + ") ";
            std::string name;
            std::string count;
            if (!browser.TextOf(prefix + "td:nth-child(1)", name) ||
                !browser.TextOf(prefix + "td:nth-child(2)", count)) {
                return rows;
            }
            rows.push_back(name + "=" + count);
        }
    }

    CDevToolsBrowser browser;
};

TEST_F(ApiServerStudioBrowser, TheWhatIfFormSentWithTheMouseShowsItsAnswer) {
    ASSERT_TRUE(browser.Navigate(StudioUrl())) << browser.Error();
    std::string text;
    ASSERT_TRUE(browser.TextOf("h1", text)) << browser.Error();
    EXPECT_NE(text.find("Duskward"), std::string::npos) << text;
    // Nothing is asked yet.
    EXPECT_FALSE(browser.TextOf("#what-if-meeting", text));

    ASSERT_TRUE(browser.Click("#what-if input[name=\"gl\"]")) << browser.Error();
    ASSERT_TRUE(browser.Type("#what-if input[name=\"gl\"]", "3.3")) << browser.Error();
    const std::string shadowsField = "row" + std::to_string(static_cast<int>(EFeatureRow::Shadows));
    const std::string shadowsBox = "input[name=\"" + shadowsField + "\"]";
    const std::string shadows = "#what-if " + shadowsBox;
    ASSERT_TRUE(browser.TextOf("#what-if label:has(> " + shadowsBox + ")", text))
        << browser.Error();
    EXPECT_NE(text.find("hadows"), std::string::npos) << text;
    ASSERT_TRUE(browser.Click(shadows)) << browser.Error();
    ASSERT_TRUE(browser.TextOf("#what-if button[type=\"submit\"]", text)) << browser.Error();
    EXPECT_EQ(text, "Count the machines");
    ASSERT_TRUE(browser.Click("#what-if button[type=\"submit\"]")) << browser.Error();
    ASSERT_TRUE(browser.WaitForLoad()) << browser.Error();

    // The form sent what was typed and ticked, and nothing else asked.
    std::string url;
    ASSERT_TRUE(browser.Url(url)) << browser.Error();
    EXPECT_EQ(url, StudioUrl() + "?gl=3.3&ext=&" + shadowsField + "=1");
    // Of the three machines that run today only the fast one is left; the
    // old laptop counts once however often it was tested.
    ASSERT_TRUE(browser.TextOf("#what-if-meeting", text)) << browser.Error();
    EXPECT_EQ(text, "1");
    ASSERT_TRUE(browser.TextOf("#what-if-today", text)) << browser.Error();
    EXPECT_EQ(text, "3");
    ASSERT_TRUE(browser.TextOf("#what-if-change", text)) << browser.Error();
    EXPECT_EQ(text, "-2");
    std::vector<std::string> lost = LostRenderers();
    std::sort(lost.begin(), lost.end());
    EXPECT_EQ(lost, (std::vector<std::string>{"GeForce FX 5200=1", "Mesa DRI Intel(R) 945GM=1"}));
    // The form shows what it was given.
    std::string html;
    ASSERT_TRUE(browser.OuterHtml(html)) << browser.Error();
    EXPECT_NE(html.find("value=\"3.3\""), std::string::npos);
    EXPECT_NE(html.find("name=\"" + shadowsField + "\" value=\"1\" checked"), std::string::npos);
    EXPECT_NE(html.find("<svg id=\"verdict-chart\""), std::string::npos);

    // The answer as the README shows it: more than a blank page, by the
    // number of colours ImageMagick counts.
    const std::string shot = std::filesystem::current_path().string() + "/studio-what-if-typed.png";
    std::filesystem::remove(shot);
    ASSERT_TRUE(browser.Screenshot(shot)) << browser.Error();
    CProcessResult colours;
    ASSERT_TRUE(
        RunProcess({"/usr/bin/convert", shot, "-format", "%k", "info:"}, "", colours, 30000));
    EXPECT_GT(std::atoi(colours.out.c_str()), 16) << colours.out << colours.err;

    // The export of the machines, clicked on the page, is offered as a
    // download of its own: one line for each machine, however often it
    // was tested, below the header; the page stays as it was.
    ASSERT_TRUE(browser.Click("#export a[href^=\"/studio/export/machines.csv\"]"))
        << browser.Error();
    SDownloadOffer offer;
    ASSERT_TRUE(browser.WaitForDownload(offer)) << browser.Error();
    EXPECT_EQ(offer.suggestedFileName, "gloamtest-machines.csv");
    std::ifstream downloaded(offer.path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(downloaded, line);) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines.size(), 1 + std::size(kMachines)) << offer.path;
    ASSERT_TRUE(browser.Url(url)) << browser.Error();
    EXPECT_EQ(url, StudioUrl() + "?gl=3.3&ext=&" + shadowsField + "=1");

    // Neither page made the browser report anything: no refusal by the
    // policy, no failed load.
    std::vector<SBrowserMessage> messages;
    ASSERT_TRUE(browser.Messages(messages)) << browser.Error();
    for (const SBrowserMessage& message : messages) {
        ADD_FAILURE() << message.source << " " << message.level << ": " << message.text;
    }
}

}  // namespace
