// The probe without a window, run as the program itself: its options and
// exit statuses, a missing display, and under several Mesa settings its JSON
// checked against the schema and against what glxinfo reads, with the
// diagnosis each setting must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/probe_output.h"
#include "tests/app/probe_program.h"
#include "tests/glload/mesa_child.h"
#include "tests/support/json_tree.h"

namespace {

// Only the first line of the usage is fixed here. The tests look for it as a prefix, so the option
// descriptions after it can change freely.
constexpr char kUsageStart[] = "Usage: gloamtest [--probe [--json]] [--help] [--version]\n";

TEST(ProbeOptionsTest, WrongOptionsEndWithStatusTwoAndTheUsageOnStandardError) {
    const struct {
        std::vector<std::string> arguments;
        const char* complaint;
    } kCases[] = {
        {{"--bogus"}, "gloamtest: unknown option: --bogus\n"},
        {{"-p"}, "gloamtest: unknown option: -p\n"},
        {{"probe"}, "gloamtest: unexpected argument: probe\n"},
        {{"--probe", "--jsn"}, "gloamtest: unknown option: --jsn\n"},
        {{"--help", "--nope"}, "gloamtest: unknown option: --nope\n"},
    };
    // The last case puts a valid --help before the wrong option: the program must look at all its
    // arguments before it acts on one, or the help would appear on standard output with status 0.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.complaint);
        const CProcessResult result = RunProgram(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        // rfind with position 0 can match only at the very start, so this asks whether the text
        // begins with the complaint and has the usage line directly after it. If it does not, the
        // result is npos, not 0.
        EXPECT_EQ(result.err.rfind(std::string(c.complaint) + kUsageStart, 0), 0u) << result.err;
    }
}

TEST(ProbeOptionsTest, HelpAndVersionPrintOnStandardOutputAndSucceed) {
    const CProcessResult help = RunProgram({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind(kUsageStart, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--json"), std::string::npos);
    EXPECT_EQ(help.err, "");

    // Unlike the help, the version is compared whole: a script may read this one line, so nothing
    // else may stand on standard output.
    const CProcessResult version = RunProgram({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "gloamtest " GLOAMTEST_PROJECT_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(ProbeTest, WithoutADisplayEndsWithStatusTwoAndSaysWhy) {
    // Each option is given alone, so --json without --probe must start the probe too, and fail in
    // the same way.
    for (const char* option : {"--probe", "--json"}) {
        // env -u takes both variables out of the child's environment only. The test process keeps
        // its display for the tests that follow.
        const CProcessResult result =
            RunCommand({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                        GLOAMTEST_PROGRAM_PATH, option});
        EXPECT_EQ(result.exitCode, 2) << option;
        EXPECT_EQ(result.out, "") << option;
        EXPECT_EQ(result.err,
                  "gloamtest: no OpenGL context: cannot open the X display (is DISPLAY set?)\n")
            << option;
    }
}

TEST(ProbeTest, ADisplayThatMakesNoContextEndsWithStatusTwoAndSaysWhy) {
    // Xvfb serves no indirect GLX: it refuses the context with an X error.
    const CProcessResult result = RunCommand(
        {"/usr/bin/env", "LIBGL_ALWAYS_INDIRECT=1", GLOAMTEST_PROGRAM_PATH, "--probe", "--json"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    // Compared as a prefix, since the message may go on with details of the X error.
    EXPECT_EQ(result.err.rfind("gloamtest: no OpenGL context: the driver made no OpenGL context", 0),
              0u)
        << result.err;
}

// One Mesa setting and what the probe must say under it. The exit status goes with the result: 0
// for "bonus" and "pass", 3 for "conditional", 1 for "fail". Status 2 is not in the table, because
// it means wrong options or no context, where there is no verdict at all.
struct SProbeCase {
    const char* name;
    CMesaSetting setting;
    const char* verdict;
    const char* result;
    int exitStatus;
    std::vector<std::string> reasons;  // "Feature: text", in row order
};

// Every setting runs on llvmpipe, Mesa's software renderer.
constexpr char kSoftwareAdvice[] =
    "The test ran on the processor instead of a graphics adapter, so the game would be far too "
    "slow: install or enable the graphics driver.";

// Mesa keeps its shader extensions below 2.0: shaders pass through them.
std::string ShadersThroughExtensions(const char* version) {
    // The version is appended as the last words, with no full stop: "1.4" ends the sentence in
    // "this driver offers OpenGL 1.4". It must be the same version as in the case's setting.
    return std::string(
               "Shaders: runs through the older shader extensions, where OpenGL 2.0 runs "
               "it fully; this driver offers OpenGL ") +
           version;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SProbeCase. Without it, a failure would show the parameter as raw bytes.
void PrintTo(const SProbeCase& c, std::ostream* os) {
    *os << c.name;
}

// Verdicts by the version ladder the game uses, written out by hand.
const SProbeCase kProbeCases[] = {
    {"Llvmpipe", {"llvmpipe", nullptr, nullptr}, "120%", "bonus", 0, {}},
    {"Gl33", {"GL 3.3", "3.3", nullptr}, "Definitely", "pass", 0, {}},
    {"Gl21", {"GL 2.1", "2.1", nullptr}, "Yes", "pass", 0, {}},
    // Mesa prints a warning on standard output for an extension it cannot
    // disable: the JSON must stay one clean object all the same.
    {"Gl21WarningDriver",
     {"GL 2.1, asked to disable EXT_framebuffer_blit", "2.1", "-GL_EXT_framebuffer_blit"},
     "Yes",
     "pass",
     0,
     {}},
    {"Gl21WithoutFramebufferObjects",
     {"GL 2.1 without framebuffer object extensions", "2.1",
      "-GL_ARB_framebuffer_object -GL_EXT_framebuffer_blit"},
     "Yes",
     "pass",
     0,
     {"Framebuffer objects: needs OpenGL 3.0, or the framebuffer-object extension; this driver "
      "offers OpenGL 2.1",
      "Player screen: needs framebuffer objects, which this driver lacks",
      "Water: needs shaders and framebuffer objects; this driver lacks framebuffer objects",
      "Shadows: needs shaders, framebuffer objects and array textures; this driver lacks "
      "framebuffer objects"}},
    {"Gl14",
     {"GL 1.4", "1.4", nullptr},
     "Pushing it",
     "conditional",
     3,
     {ShadersThroughExtensions("1.4")}},
    {"Gl14WithoutVertexBuffers",
     {"GL 1.4 without ARB_vertex_buffer_object", "1.4", "-GL_ARB_vertex_buffer_object"},
     "No",
     "fail",
     1,
     {ShadersThroughExtensions("1.4")}},
    {"Gl11",
     {"GL 1.1", "1.1", nullptr},
     "No way, not ever",
     "fail",
     1,
     {ShadersThroughExtensions("1.1")}},
};

// The diagnosis' reasons in the JSON, as "Feature: text".
std::vector<std::string> ReasonsOf(const SJsonValue& probe) {
    // A missing diagnosis or a missing list gives an empty vector, just like a list with no
    // reasons. Callers therefore assert first that the diagnosis is there.
    std::vector<std::string> reasons;
    const SJsonValue* diagnosis = probe.Find("diagnosis");
    const SJsonValue* items = diagnosis != nullptr ? diagnosis->Find("reasons") : nullptr;
    for (size_t i = 0; items != nullptr && i < items->items.size(); ++i) {
        reasons.push_back(items->items[i].String("feature") + ": " +
                          items->items[i].String("text"));
    }
    return reasons;
}

// Takes the pointer that Find returned, null included, which gives an empty vector: an absent
// array then differs from glxinfo's list only if that list has names.
std::vector<std::string> Strings(const SJsonValue* array) {
    std::vector<std::string> strings;
    for (size_t i = 0; array != nullptr && i < array->items.size(); ++i) {
        strings.push_back(array->items[i].text);
    }
    return strings;
}

// Holds no state of its own: it only carries the parameter, so each row of kProbeCases becomes a
// separate test.
class ProbeUnderMesaTest : public testing::TestWithParam<SProbeCase> {};

TEST_P(ProbeUnderMesaTest, JsonFollowsTheSchemaAndReadsWhatGlxinfoReads) {
    const SProbeCase& c = GetParam();
    // glxinfo and the program run under the same setting, one after the other, so both describe
    // the same driver. Without a report there is nothing to compare with, hence the assertion.
    const CGlxinfoReport glxinfo = RunGlxinfo(c.setting);
    ASSERT_TRUE(glxinfo.ok) << "glxinfo failed";

    const CProcessResult result =
        RunCommand(CommandUnderSetting(c.setting, ProgramCommand({"--probe", "--json"})));
    EXPECT_EQ(result.exitCode, c.exitStatus) << result.err;
    EXPECT_EQ(SchemaProblems(result.out), "");
    SJsonValue probe;
    std::string error;
    // Fatal, unlike the schema check above: everything below reads this tree, while a schema
    // complaint still leaves the values worth comparing.
    ASSERT_TRUE(ParseJson(result.out, probe, error)) << error << "\n" << result.out;

    EXPECT_EQ(probe.String("platform"), "GLX");
    EXPECT_EQ(probe.String("vendor"), glxinfo.vendor);
    EXPECT_EQ(probe.String("renderer"), glxinfo.renderer);
    EXPECT_EQ(probe.String("version"), glxinfo.version);
    // Sorted on both sides, so the order in which the names are listed does not matter.
    EXPECT_EQ(Sorted(Strings(probe.Find("extensions"))), Sorted(glxinfo.glExtensions));
    EXPECT_EQ(Sorted(Strings(probe.Find("platformExtensions"))), Sorted(glxinfo.glxExtensions));

    const SJsonValue* core = probe.Find("coreProfile");
    ASSERT_NE(core, nullptr);
    const SJsonValue* available = core->Find("available");
    ASSERT_NE(available, nullptr);
    // An empty coreVersion from glxinfo stands for no core profile. The JSON must then give some
    // reason, whose wording is left open; otherwise its version and renderer must match.
    EXPECT_EQ(available->boolean, !glxinfo.coreVersion.empty());
    if (glxinfo.coreVersion.empty()) {
        EXPECT_NE(core->String("reason"), "");
    } else {
        EXPECT_EQ(core->String("version"), glxinfo.coreVersion);
        EXPECT_EQ(core->String("renderer"), glxinfo.renderer);
    }

    const SJsonValue* verdict = probe.Find("verdict");
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->String("text"), c.verdict);
    EXPECT_EQ(verdict->String("result"), c.result);

    const SJsonValue* diagnosis = probe.Find("diagnosis");
    ASSERT_NE(diagnosis, nullptr);
    // Situation and advice are the same for every case, even where the verdict is "No", since the
    // renderer is the same. Only the reasons change with the setting.
    EXPECT_EQ(diagnosis->String("situation"), "software-renderer");
    EXPECT_EQ(diagnosis->String("advice"), kSoftwareAdvice);
    EXPECT_EQ(ReasonsOf(probe), c.reasons);
    // llvmpipe names no adapter's maker: none is the tested one.
    for (const SJsonValue& adapter : probe.Find("adapters")->items) {
        EXPECT_FALSE(adapter.Find("tested")->boolean) << adapter.String("name");
    }

    // The text form ends the same way and names the same core profile.
    const CProcessResult text =
        RunCommand(CommandUnderSetting(c.setting, ProgramCommand({"--probe"})));
    EXPECT_EQ(text.exitCode, c.exitStatus);
    // One search checks the order as well: the verdict must start a line, and the rows rebuilt
    // from the JSON must follow it at once. For Gl33 the text sought begins "\nGame will run:
    // Definitely\n".
    EXPECT_NE(text.out.find(std::string("\nGame will run: ") + c.verdict + "\n" + RowLinesOf(probe)),
              std::string::npos)
        << text.out;
    // Stops at the opening bracket, so what the program writes inside it is not compared.
    const std::string coreLine = glxinfo.coreVersion.empty()
                                     ? "\nCore profile: no core profile ("
                                     : "\nCore profile: " + glxinfo.coreVersion + " (";
    EXPECT_NE(text.out.find(coreLine), std::string::npos) << text.out;
    std::string reasonLines;
    for (const std::string& reason : c.reasons) {
        reasonLines += "\t" + reason + "\n";
    }
    EXPECT_NE(
        text.out.find(std::string("\nDiagnosis: software renderer\n\t") + kSoftwareAdvice + "\n"),
        std::string::npos)
        << text.out;
    // The reasons must stand directly above the verdict, in order, each on a line indented by a
    // tab. For a case without reasons, such as Gl33, reasonLines is empty and only the verdict's
    // label is sought.
    EXPECT_NE(text.out.find(reasonLines + "Game will run: "), std::string::npos) << text.out;
}

// LIBGL_ALWAYS_SOFTWARE makes Mesa draw on the processor whatever adapter
// there is: the probe says so, in the JSON and in the text, and names no
// tested adapter.
TEST(ProbeTest, AlwaysSoftwareIsDiagnosedAsASoftwareRenderer) {
    // The shared start of both commands. Each run below copies it and adds its own option, so the
    // two differ in nothing else.
    const std::vector<std::string> software = {"/usr/bin/env", "LIBGL_ALWAYS_SOFTWARE=1",
                                               GLOAMTEST_PROGRAM_PATH};
    std::vector<std::string> json = software;
    json.push_back("--json");
    const CProcessResult result = RunCommand(json);
    // Status 0 fits the 120% expected below: being a software renderer changes the diagnosis, not
    // the verdict, and with every feature running fully there are no reasons to list.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(SchemaProblems(result.out), "");
    SJsonValue probe;
    std::string error;
    ASSERT_TRUE(ParseJson(result.out, probe, error)) << error << "\n" << result.out;
    const SJsonValue* diagnosis = probe.Find("diagnosis");
    ASSERT_NE(diagnosis, nullptr);
    EXPECT_EQ(diagnosis->String("situation"), "software-renderer");
    EXPECT_EQ(diagnosis->String("advice"), kSoftwareAdvice);
    EXPECT_TRUE(ReasonsOf(probe).empty());

    std::vector<std::string> textCommand = software;
    textCommand.push_back("--probe");
    const CProcessResult text = RunCommand(textCommand);
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find(std::string("\nGraphics adapters:\n")), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("(tested)"), std::string::npos) << text.out;
    EXPECT_NE(
        text.out.find(std::string("\nDiagnosis: software renderer\n\t") + kSoftwareAdvice + "\n"),
        std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\nGame will run: 120%\n"), std::string::npos) << text.out;
}

// Driver strings are the driver's; the JSON writer must carry any of them.
TEST(ProbeJsonTest, CarriesEveryDriverStringIntact) {
    // Filled by hand and formatted in this process, so no display or driver is needed. The strings
    // cover what JSON must escape (quote, backslash, control characters with a short escape and,
    // as \x01 and \x1f, without one) and what may pass as it is (slash, UTF-8 of two and three
    // bytes).
    SProbeFindings findings;
    findings.info.vendor = "Quote \" and backslash \\ and slash /";
    findings.info.renderer = std::string("Controls \b\f\n\r\t\x01\x1f end");
    findings.info.version = "2.1 \xc3\xa4\xe2\x82\xac";
    // The double space and the one at the end must not become empty names: exactly GL_A and GL_B
    // are expected back.
    findings.info.glExtensionsForReport = "GL_A  GL_B ";
    findings.info.platformName = "GLX";
    findings.coreProfile.reason = "no \"core\"";
    findings.verdict = {"Yes", EVerdictIcon::Pass};
    findings.rows = {{EFeatureRow::Shaders, "Shaders test", false, true, "Extension.",
                      {{"GL2.0", false}, {"ARB_vs", true}}}};
    const std::string json = FormatProbeJson(findings, "9.9");
    EXPECT_EQ(SchemaProblems(json), "");
    SJsonValue probe;
    std::string error;
    ASSERT_TRUE(ParseJson(json, probe, error)) << error << "\n" << json;
    EXPECT_EQ(probe.String("vendor"), findings.info.vendor);
    EXPECT_EQ(probe.String("renderer"), findings.info.renderer);
    EXPECT_EQ(probe.String("version"), findings.info.version);
    EXPECT_EQ(Strings(probe.Find("extensions")), (std::vector<std::string>{"GL_A", "GL_B"}));
    EXPECT_EQ(probe.Find("coreProfile")->String("reason"), "no \"core\"");
    // The requirements were set with GL2.0 first but are expected by name, ARB_vs before GL2.0.
    // One true and one false make the row neither a plain pass nor a failure.
    EXPECT_EQ(RowLinesOf(probe), "Shaders test: PASS? (ARB_vs: true, GL2.0: false)\n");
    EXPECT_EQ(probe.Find("features")->items[0].String("reason"), "Extension.");
    EXPECT_EQ(json.back(), '\n');
    // The first newline must also be the last character. The renderer's own newline would be found
    // earlier if the writer let it through unescaped.
    EXPECT_EQ(json.find('\n'), json.size() - 1) << "one line";
}

INSTANTIATE_TEST_SUITE_P(Mesa, ProbeUnderMesaTest, testing::ValuesIn(kProbeCases),
                         [](const testing::TestParamInfo<SProbeCase>& info) {
                             // This name becomes the last part of the test's name, as in "/Gl33".
                             // GoogleTest wants it unique and without spaces or punctuation, so
                             // the readable label is kept apart, in the setting.
                             return std::string(info.param.name);
                         });

}  // namespace
