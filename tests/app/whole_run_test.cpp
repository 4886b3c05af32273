// One whole test run in-process per driver setting, against the real
// reference server on Mesa's llvmpipe: the log from "GL Info:" to "Done!",
// the verdict, rows and diagnosis that the setting must give, the summary
// Copy puts on the clipboard, and the report the server stored compared
// with what glxinfo and the probe read. Expected verdicts, rows and reasons
// are written out by hand for the flags each Mesa setting leaves (checked
// against glxinfo first).
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/utils.h>

#include "api/hf_api.h"
#include "app/status_icons.h"
#include "platform/graphics_adapters.h"
#include "tests/app/gui_support.h"
#include "tests/app/probe_program.h"
#include "tests/app/whole_run.h"
#include "tests/glload/mesa_child.h"
#include "tests/support/child_process.h"
#include "tests/support/host_name.h"
#include "tests/support/reference_server.h"
#include "tests/support/scoped_env.h"
#include "util/flat_json.h"

namespace {

// Longest time one child (server start, login, probe, report) may take.
constexpr int kChildTimeoutMs = 120000;

struct SRunCase {
    const char* name;  // also the child's test name
    CMesaSetting setting;
    bool indexedList;                  // a 3.0 context: the report list has single spaces
    std::vector<std::string> present;  // extensions glxinfo must list
    std::vector<std::string> absent;   // and must not
    const char* verdict;
    const wxBitmapBundle* verdictIcon;
    const wxBitmapBundle* rowIcons[5];  // shaders, fbo, player, water, shadows
    const char* rows;                   // the rows' log lines
    const char* whys[5];                // the reason under each row; null: none
};

// Names the case in test output instead of its bytes.
void PrintTo(const SRunCase& c, std::ostream* os) {
    *os << c.name;
}

// Every run is on llvmpipe, Mesa's software renderer.
const char* const kSoftwareAdvice =
    "The test ran on the processor instead of a graphics adapter, so the game would be far too "
    "slow: install or enable the graphics driver.";

// The features' names in the reasons' log lines, in row order.
const char* const kFeatureNames[5] = {"Shaders", "Framebuffer objects", "Player screen", "Water",
                                      "Shadows"};

const char* const kAllPass =
    "Shaders test: PASS!\n"
    "FBO test: PASS!\n"
    "Player panel test: PASS!\n"
    "Water test: PASS!\n"
    "Shadows test: PASS!\n"
    "Every test passed test: PASS!\n";

std::vector<SRunCase> RunCases() {
    return {
        {"Llvmpipe",
         {"llvmpipe", nullptr, nullptr},
         true,
         {},
         {},
         "120%",
         &iconBonus,
         {&iconPass, &iconPass, &iconPass, &iconPass, &iconPass},
         kAllPass,
         {}},
        {"Gl15ExtensionsWithoutTextureArray",
         {"GL 1.5 without ARB_framebuffer_object and EXT_texture_array", "1.5",
          "-GL_ARB_framebuffer_object -GL_EXT_texture_array"},
         false,
         {"GL_ARB_vertex_shader", "GL_ARB_fragment_shader", "GL_EXT_framebuffer_object",
          "GL_EXT_framebuffer_blit"},
         {"GL_ARB_framebuffer_object", "GL_EXT_texture_array"},
         "Just",
         &iconPass,
         {&iconMaybe, &iconPass, &iconPass, &iconPass, &iconFail},
         "Shaders test: PASS? (ARB_fs: true, ARB_vs: true, GL2.0: false)\n"
         "FBO test: PASS!\n"
         "Player panel test: PASS!\n"
         "Water test: PASS!\n"
         "Shadows test: FAIL! (Array textures: false, FBOs: true, GL3: false, Shaders: true)\n"
         "Every test passed test: FAIL! ()\n",
         {"runs through the older shader extensions, where OpenGL 2.0 runs it fully; this driver "
          "offers OpenGL 1.5",
          nullptr, nullptr, nullptr,
          "needs OpenGL 3.0, or the array-texture extension; this driver offers OpenGL 1.5"}},
        // Mesa ties GL_EXT_framebuffer_object to GL_EXT_framebuffer_blit, so
        // it cannot play "EXT fbo without blit" (the flag tables cover that);
        // without either, the EXT route is closed as well.
        {"Gl21WithoutFramebufferObjects",
         {"GL 2.1 without framebuffer object extensions", "2.1",
          "-GL_ARB_framebuffer_object -GL_EXT_framebuffer_blit"},
         false,
         {"GL_EXT_texture_array"},
         {"GL_ARB_framebuffer_object", "GL_EXT_framebuffer_object", "GL_EXT_framebuffer_blit"},
         "Yes",
         &iconPass,
         {&iconPass, &iconFail, &iconFail, &iconFail, &iconFail},
         "Shaders test: PASS!\n"
         "FBO test: FAIL! (ARB_fbo: false, EXT_fbo: false, EXT_fbo_blit: false, GL3.0: false)\n"
         "Player panel test: FAIL! (FBOs: false)\n"
         "Water test: FAIL! (FBOs: false, Shaders: true)\n"
         "Shadows test: FAIL! (Array textures: true, FBOs: false, GL3: false, Shaders: true)\n"
         "Every test passed test: FAIL! ()\n",
         {nullptr,
          "needs OpenGL 3.0, or the framebuffer-object extension; this driver offers OpenGL 2.1",
          "needs framebuffer objects, which this driver lacks",
          "needs shaders and framebuffer objects; this driver lacks framebuffer objects",
          "needs shaders, framebuffer objects and array textures; this driver lacks framebuffer "
          "objects"}},
        {"Gl14OneShaderExtension",
         {"GL 1.4 without ARB_fragment_shader", "1.4", "-GL_ARB_fragment_shader"},
         false,
         {"GL_ARB_vertex_buffer_object", "GL_ARB_vertex_shader", "GL_ARB_framebuffer_object",
          "GL_EXT_texture_array"},
         {"GL_ARB_fragment_shader"},
         "Pushing it",
         &iconMaybe,
         {&iconFail, &iconPass, &iconPass, &iconFail, &iconFail},
         "Shaders test: FAIL! (ARB_fs: false, ARB_vs: true, GL2.0: false)\n"
         "FBO test: PASS!\n"
         "Player panel test: PASS!\n"
         "Water test: FAIL! (FBOs: true, Shaders: false)\n"
         "Shadows test: FAIL! (Array textures: true, FBOs: true, GL3: false, Shaders: false)\n"
         "Every test passed test: FAIL! ()\n",
         {"needs OpenGL 2.0, or the vertex- and fragment-shader extensions (this driver has only "
          "the vertex-shader one); this driver offers OpenGL 1.4",
          nullptr, nullptr, "needs shaders and framebuffer objects; this driver lacks shaders",
          "needs shaders, framebuffer objects and array textures; this driver lacks shaders"}},
    };
}

// The diagnosis' reason lines of the log, in row order.
std::string ReasonLines(const SRunCase& c) {
    std::string lines;
    for (int i = 0; i < 5; ++i) {
        if (c.whys[i] != nullptr) {
            lines += std::string("\t") + kFeatureNames[i] + ": " + c.whys[i] + "\n";
        }
    }
    return lines;
}

// Checks the log's "Graphics adapters:" section at `at` and moves `at`
// behind it: one line per adapter the system lists (or "none found"), none
// marked as tested (a software renderer ran), and DRI_PRIME when it is set.
void ExpectAdaptersSection(const std::string& log, size_t& at) {
    const std::string head = "Graphics adapters:\n";
    ASSERT_EQ(log.compare(at, head.size(), head), 0) << log.substr(at);
    at += head.size();
    std::vector<std::string> lines;
    while (at < log.size() && log[at] == '\t') {
        const size_t end = log.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(log.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    const size_t adapters = ListGraphicsAdapters().size();
    const char* driPrime = std::getenv("DRI_PRIME");
    ASSERT_EQ(lines.size(), std::max<size_t>(adapters, 1) + (driPrime != nullptr ? 1 : 0))
        << log.substr(0, at);
    if (adapters == 0) {
        EXPECT_EQ(lines[0], "none found");
    }
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("(tested)"), std::string::npos) << line;
    }
}

std::vector<std::string> NamesOfSection(const std::string& list) {
    std::vector<std::string> names;
    size_t start = 0;
    while (!list.empty()) {
        const size_t end = list.find("\n\t\t", start);
        names.push_back(list.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 3;
    }
    return names;
}

// Takes the text between `head` (at `at`) and the next "\n\t" heading line
// or the rows; moves `at` behind it.
std::string SectionAt(const std::string& log, const std::string& head, size_t& at) {
    if (log.compare(at, head.size(), head) != 0) {
        ADD_FAILURE() << "expected \"" << head << "\" at " << at << " in:\n" << log;
        return std::string();
    }
    at += head.size();
    const size_t end = log.find("\n", at);
    // A list ends at the first line that is not indented by two tabs.
    size_t stop = end;
    while (stop != std::string::npos && log.compare(stop, 3, "\n\t\t") == 0) {
        stop = log.find("\n", stop + 1);
    }
    const std::string list = log.substr(at, stop - at);
    at = stop + 1;
    return list;
}

// The probe without a window, under the same setting (this process's
// environment): its text is the window's log up to the rows, and its JSON
// holds the window's verdict and rows.
void ExpectProbeSaysWhatTheWindowSaid(const std::string& logUpToRows, const SRunCase& c) {
    const CProcessResult text = RunProgram({"--probe"});
    const size_t verdictLine = text.out.find("Game will run: ");
    ASSERT_NE(verdictLine, std::string::npos) << text.out << text.err;
    EXPECT_EQ(text.out.substr(0, verdictLine) + text.out.substr(text.out.find('\n', verdictLine) + 1),
              logUpToRows);
    EXPECT_EQ(text.out.substr(verdictLine, text.out.find('\n', verdictLine) + 1 - verdictLine),
              std::string("Game will run: ") + c.verdict + "\n");

    const CProcessResult json = RunProgram({"--probe", "--json"});
    SJsonValue probe;
    std::string error;
    ASSERT_TRUE(ParseJson(json.out, probe, error)) << error << "\n" << json.out;
    EXPECT_EQ(SchemaProblems(json.out), "");
    const SJsonValue* verdict = probe.Find("verdict");
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->String("text"), c.verdict);
    EXPECT_EQ(RowLinesOf(probe), c.rows);
    const SJsonValue* diagnosis = probe.Find("diagnosis");
    ASSERT_NE(diagnosis, nullptr);
    EXPECT_EQ(diagnosis->String("situation"), "software-renderer");
    EXPECT_EQ(diagnosis->String("advice"), kSoftwareAdvice);
    std::string reasons;
    for (const SJsonValue& reason : diagnosis->Find("reasons")->items) {
        reasons += "\t" + reason.String("feature") + ": " + reason.String("text") + "\n";
    }
    EXPECT_EQ(reasons, ReasonLines(c));
    // The exit status by the icon the window showed.
    const int exitStatus = c.verdictIcon == &iconMaybe ? 3 : c.verdictIcon == &iconFail ? 1 : 0;
    EXPECT_EQ(ExitStatusForResult(verdict->String("result")), exitStatus);
    EXPECT_EQ(json.exitCode, exitStatus);
    EXPECT_EQ(text.exitCode, exitStatus);
}

void WholeRun(const SRunCase& c) {
    const CGlxinfoReport glxinfo = RunGlxinfo(c.setting);
    ASSERT_TRUE(glxinfo.ok) << "glxinfo failed";
    // The setting leaves the driver as the expected values assume.
    for (const std::string& name : c.present) {
        EXPECT_NE(std::find(glxinfo.glExtensions.begin(), glxinfo.glExtensions.end(), name),
                  glxinfo.glExtensions.end())
            << name;
    }
    for (const std::string& name : c.absent) {
        EXPECT_EQ(std::find(glxinfo.glExtensions.begin(), glxinfo.glExtensions.end(), name),
                  glxinfo.glExtensions.end())
            << name;
    }
    if (c.setting.versionOverride != nullptr) {
        EXPECT_EQ(glxinfo.version.rfind(c.setting.versionOverride, 0), 0u) << glxinfo.version;
    }

    CReferenceServer server;
    ASSERT_TRUE(server.Ready()) << server.Error();
    CHFApi api;
    api.SetAppKey(server.AppKey(), server.Secret());
    api.SetBaseUrl(server.BaseUrl());
    CDialogHolder dialog = MakeShownDialog(&api);
    dialog->detailText->SetValue("left over from an earlier run");

    // Two runs: the second's log replaces the first's, with the same rows.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        wxTEST_DIALOG(dialog->ClickTest(),
                      CLoginAttempt::Ok(wxString::FromUTF8(server.User()),
                                        wxString::FromUTF8(server.Password())));
        const std::string log(dialog->detailText->GetValue().utf8_str());

        size_t at = 0;
        const std::string info = "GL Info:\n\tVendor: " + glxinfo.vendor +
                                 "\n\tRenderer: " + glxinfo.renderer +
                                 "\n\tVersion: " + glxinfo.version + "\n";
        ASSERT_EQ(log.substr(0, info.size()), info) << log;
        at = info.size();
        const std::string glList = SectionAt(
            log, "\tExtensions(" + std::to_string(glxinfo.glExtensions.size()) + "): \n\t\t", at);
        const std::string glxList = SectionAt(
            log, "\tGLX Extensions(" + std::to_string(glxinfo.glxExtensions.size()) + "): \n\t\t",
            at);
        ASSERT_LE(at, log.size());
        // The core-profile context glxinfo made, or none when it made none.
        const std::string coreLine =
            glxinfo.coreVersion.empty()
                ? "Core profile: no core profile ("
                : "Core profile: " + glxinfo.coreVersion + " (" + glxinfo.renderer + ")\n";
        ASSERT_EQ(log.compare(at, coreLine.size(), coreLine), 0) << log.substr(at);
        at = log.find('\n', at) + 1;
        const size_t adaptersAt = at;
        ExpectAdaptersSection(log, at);
        if (testing::Test::HasFatalFailure()) {
            return;
        }
        // The diagnosis: the advice, the page the window links to (a
        // maker's, when the system has an adapter of one), the reasons.
        const bool linked = dialog->adviceLink->IsShown();
        const std::string diagnosis =
            std::string("Diagnosis: software renderer\n\t") + kSoftwareAdvice + "\n" +
            (linked ? "\tWhat to do: " + std::string(dialog->adviceLink->GetURL().utf8_str()) + "\n"
                    : std::string()) +
            ReasonLines(c);
        ASSERT_EQ(log.compare(at, diagnosis.size(), diagnosis), 0) << log.substr(at);
        at += diagnosis.size();
        const std::string adaptersAndDiagnosis = log.substr(adaptersAt, at - adaptersAt);
        const std::string rest = log.substr(at);
        const std::string submitting = std::string(c.rows) + "Submitting... ";
        EXPECT_EQ(rest.substr(0, submitting.size()), submitting) << rest;
        if (run == 1) {
            ExpectProbeSaysWhatTheWindowSaid(log.substr(0, at + std::string(c.rows).size()), c);
        }
        EXPECT_TRUE(rest.size() >= 7 && rest.compare(rest.size() - 7, 7, "\nDone!\n") == 0) << rest;

        // The window says the same: the advice under the verdict, each
        // reason under its row.
        EXPECT_EQ(UnwrappedLabel(dialog->adviceText), kSoftwareAdvice);
        EXPECT_TRUE(dialog->adviceText->IsShown());
        const std::vector<wxStaticText*> whys = dialog->WhyTexts();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(kFeatureNames[i]);
            EXPECT_EQ(whys[i]->IsShown(), c.whys[i] != nullptr);
            EXPECT_EQ(UnwrappedLabel(whys[i]), c.whys[i] != nullptr ? c.whys[i] : "");
        }

        // Copy: the verdict, the driver, the rows and the diagnosis; nothing
        // of the account or the application's credentials.
        ASSERT_TRUE(dialog->copyButton->IsEnabled());
        dialog->ClickCopy();
        const std::string copied(ClipboardText().utf8_str());
        const std::string rowLines = c.rows;
        std::string indentedRows;
        for (size_t line = 0; line < rowLines.size();) {
            const size_t next = rowLines.find('\n', line) + 1;
            indentedRows += "\t" + rowLines.substr(line, next - line);
            line = next;
        }
        EXPECT_EQ(copied, std::string("Game will run: ") + c.verdict + "\nOpenGL vendor: " +
                              glxinfo.vendor + "\nOpenGL renderer: " + glxinfo.renderer +
                              "\nOpenGL version: " + glxinfo.version + "\nFeatures:\n" +
                              indentedRows + adaptersAndDiagnosis);
        for (const std::string& secret : {server.Password(), server.Secret(), server.AppKey()}) {
            EXPECT_EQ(copied.find(secret), std::string::npos);
        }

        EXPECT_EQ(Sorted(NamesOfSection(glList)), Sorted(glxinfo.glExtensions));
        EXPECT_EQ(Sorted(NamesOfSection(glxList)), Sorted(glxinfo.glxExtensions));

        EXPECT_EQ(dialog->verdictText->GetLabel(), c.verdict);
        EXPECT_TRUE(Shows(dialog->verdictIcon, *c.verdictIcon));
        wxStaticBitmap* rows[5] = {dialog->shadersIcon, dialog->fboIcon, dialog->playerIcon,
                                   dialog->waterIcon, dialog->shadowsIcon};
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(Shows(rows[i], *c.rowIcons[i])) << "row " << i;
        }
        // The run does not change the page, and its canvas is gone.
        EXPECT_EQ(dialog->notebook->GetSelection(), 0);
        EXPECT_EQ(wxWindow::FindWindowByName("GLCanvas", dialog.get()), nullptr);

        // The stored report is what the probe read, in the log's order.
        const std::vector<CReportRow> reports = server.Reports();
        ASSERT_EQ(reports.size(), static_cast<size_t>(run));
        CJsonMembers members;
        ASSERT_TRUE(ReadFlatJsonObject(reports.back().document, members))
            << reports.back().document;
        ASSERT_EQ(members.size(), 7u);
        EXPECT_EQ(members[0], std::make_pair(std::string("glVersion"), glxinfo.version));
        EXPECT_EQ(members[1], std::make_pair(std::string("glRenderer"), glxinfo.renderer));
        EXPECT_EQ(members[2], std::make_pair(std::string("glVendor"), glxinfo.vendor));
        EXPECT_EQ(members[3], std::make_pair(std::string("glPlatform"), std::string("GLX")));
        EXPECT_EQ(members[4].first, "glExtensions");
        EXPECT_EQ(SplitNames(members[4].second), NamesOfSection(glList));
        if (c.indexedList) {
            EXPECT_EQ(members[4].second, JoinNames(NamesOfSection(glList)));
        }
        EXPECT_EQ(members[5].first, "glPlatformExtensions");
        EXPECT_EQ(SplitNames(members[5].second), NamesOfSection(glxList));
        EXPECT_EQ(members[6], std::make_pair(std::string("hostName"), FullHostName()));
        EXPECT_EQ(reports.back().userName, server.User());
    }
}

std::string SelfPath() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

class WholeRunTest : public testing::TestWithParam<SRunCase> {};

TEST_P(WholeRunTest, OnMesaAgainstTheReferenceServer) {
    const SRunCase& c = GetParam();
    CScopedEnv version("MESA_GL_VERSION_OVERRIDE", c.setting.versionOverride);
    CScopedEnv extensions("MESA_EXTENSION_OVERRIDE", c.setting.extensionOverride);
    CScopedEnv which(kWholeRunCaseVariable, c.name);
    CProcessResult result;
    ASSERT_TRUE(RunProcess({SelfPath()}, "", result, kChildTimeoutMs)) << "child did not finish";
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Mesa, WholeRunTest, testing::ValuesIn(RunCases()),
                         [](const testing::TestParamInfo<SRunCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

bool RegisterWholeRunChild(const char* caseName) {
    for (const SRunCase& c : RunCases()) {
        if (std::string(c.name) == caseName) {
            testing::RegisterTest("WholeRunChild", c.name, nullptr, nullptr, __FILE__, __LINE__,
                                  [c]() -> testing::Test* {
                                      class CChild : public testing::Test {
                                        public:
                                          explicit CChild(SRunCase c) : c(std::move(c)) {}
                                          void TestBody() override { WholeRun(c); }
                                          SRunCase c;
                                      };
                                      return new CChild(c);
                                  });
            return true;
        }
    }
    return false;
}
