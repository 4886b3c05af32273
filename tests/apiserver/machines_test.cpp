// The machines behind the reports: one player testing one machine five
// times is one machine, two accounts on one host are two, one account's two
// hosts are two; each machine counts at its latest report's signature. The
// same counts come back after an upgrade from each older layout, the studio
// page shows them with the reports beside, and the what-if counts the
// machines that would still meet raised requirements.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "apiserver/reports/report_results.h"
#include "apiserver/signin/password_hash.h"
#include "apiserver/store/api_database.h"
#include "apiserver/web/studio_page.h"
#include "apiserver/web/what_if_form.h"
#include "tests/apiserver/older_layouts.h"
#include "tests/support/temp_folder.h"
#include "webapi/stats_reader.h"

namespace {

struct SDriver {
    const char* version;
    const char* renderer;
    const char* extensions;
};
// 120%, every row passes.
const SDriver kMesa = {"4.5 (Compatibility Profile) Mesa 22.3.6",
                       "llvmpipe (LLVM 15.0.6, 256 bits)", ""};
// Yes; shaders pass, the rest fails; missing ARB_framebuffer_object and the
// EXT blit.
const SDriver kIntel = {"2.1 Mesa 10.0", "Mesa DRI Intel(R) 945GM",
                        "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_EXT_framebuffer_object"};
// No; every row fails; missing ARB_framebuffer_object alone.
const SDriver kGdi = {"1.4.0 - Build 4.14.10.4543", "GDI Generic", "GL_ARB_multitexture"};
// Just; shaders pass with reservations, the rest passes.
const SDriver kGeForce = {
    "1.5.0 NVIDIA 96.43", "GeForce FX 5200",
    "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_framebuffer_object GL_EXT_texture_array"};

struct SSent {
    const char* account;
    const char* host;
    const SDriver* driver;
};
// In order of arrival: alice tests her desk four times, updates its driver
// and tests once more; bob and carol share a computer; dave has two.
const SSent kSent[] = {
    {"alice", "desk", &kIntel},    {"bob", "shared", &kGdi},   {"alice", "desk", &kIntel},
    {"dave", "laptop", &kGeForce}, {"alice", "desk", &kIntel}, {"carol", "shared", &kGdi},
    {"alice", "desk", &kIntel},    {"dave", "tower", &kIntel}, {"alice", "desk", &kMesa},
};
constexpr int64_t kMachines = 5;
constexpr int64_t kReports = 9;

std::string Document(const SDriver& driver, const std::string& host) {
    return "{\"glVersion\":\"" + std::string(driver.version) + "\",\"glRenderer\":\"" +
           driver.renderer + "\",\"glVendor\":\"v\",\"glPlatform\":\"GLX\",\"glExtensions\":\"" +
           driver.extensions + "\",\"glPlatformExtensions\":\"\",\"hostName\":\"" + host + "\"}";
}

struct SScratchFolder {
    std::string path = MakeTempFolder("gloamtest-machines");
    ~SScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Machines and reports of the name in `counts`; {-1, -1} when missing.
std::pair<int64_t, int64_t> Counted(const std::vector<SMachineCount>& counts,
                                    const std::string& name) {
    for (const SMachineCount& count : counts) {
        if (count.name == name) {
            return {count.machines, count.reports};
        }
    }
    return {-1, -1};
}

class ApiServerMachines : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        path = folder.path + "/api.sqlite";
        ASSERT_TRUE(database.Create(path)) << database.LastError();
        ASSERT_TRUE(database.AddApplication("demo", "key", "secret")) << database.LastError();
        std::string secret;
        ASSERT_TRUE(database.FindApplication("key", applicationId, secret));
    }

    int64_t Account(const std::string& name) {
        auto known = accounts.find(name);
        if (known != accounts.end()) {
            return known->second;
        }
        CPasswordHash hash;
        hash.salt = "salt";
        hash.hash = "hash";
        hash.iterations = kMinPasswordIterations;
        int64_t id = 0;
        EXPECT_TRUE(database.AddAccount(name, hash)) << database.LastError();
        EXPECT_TRUE(database.FindAccount(name, id, hash));
        return accounts[name] = id;
    }

    // Stores the reports one at a time, as they arrive.
    void Send(const SSent* sent, size_t count) {
        for (size_t n = 0; n < count; ++n) {
            std::vector<CNewReport> report(1);
            report[0].accountId = Account(sent[n].account);
            report[0].applicationId = applicationId;
            report[0].receivedAt = 1700000000 + static_cast<int64_t>(n);
            report[0].document = Document(*sent[n].driver, sent[n].host);
            std::map<std::string, std::string> members;
            ASSERT_TRUE(ReadStatsDocument(report[0].document, members));
            report[0].results = JudgeReport(members);
            ASSERT_TRUE(database.StoreReports(report)) << database.LastError();
        }
    }

    SMachineSummary Machines() {
        SMachineSummary summary;
        EXPECT_TRUE(database.ReadMachineSummary(10, summary)) << database.LastError();
        return summary;
    }

    SScratchFolder folder;
    std::string path;
    CApiDatabase database;
    int64_t applicationId = 0;
    std::map<std::string, int64_t> accounts;
};

// The known answers for kSent.
void ExpectTheKnownMachines(const SMachineSummary& machines) {
    EXPECT_EQ(machines.machines, kMachines);
    EXPECT_EQ(machines.signatures, 4);  // bob's and carol's are one signature
    // Failing: bob's, carol's and dave's tower; alice's desk no longer.
    EXPECT_EQ(machines.failing, 3);
    using Pair = std::pair<int64_t, int64_t>;
    EXPECT_EQ(Counted(machines.verdicts, "No"), Pair(2, 2));
    EXPECT_EQ(Counted(machines.verdicts, "Yes"), Pair(1, 5));
    EXPECT_EQ(Counted(machines.verdicts, "120%"), Pair(1, 1));
    EXPECT_EQ(Counted(machines.verdicts, "Just"), Pair(1, 1));
    ASSERT_FALSE(machines.verdicts.empty());
    EXPECT_EQ(machines.verdicts[0].name, "No");
    EXPECT_EQ(Counted(machines.renderers, "GDI Generic"), Pair(2, 2));
    EXPECT_EQ(Counted(machines.renderers, kIntel.renderer), Pair(1, 5));
    EXPECT_EQ(Counted(machines.glVersions, kMesa.version), Pair(1, 1));
    EXPECT_EQ(Counted(machines.missing, "GL_ARB_framebuffer_object"), Pair(3, 7));
    EXPECT_EQ(Counted(machines.missing, "GL_EXT_framebuffer_blit"), Pair(1, 5));
    ASSERT_EQ(machines.rows.size(), 6u);
    // Shaders: alice's desk and dave's tower pass, dave's laptop with
    // reservations, the shared computer's two machines fail.
    EXPECT_EQ(machines.rows[0], (std::vector<int64_t>{2, 1, 2}));
    // Every test passed: alice's desk and dave's laptop.
    EXPECT_EQ(machines.rows[5], (std::vector<int64_t>{2, 0, 3}));
}

TEST_F(ApiServerMachines, EachAccountAndHostIsOneMachineAtItsLatestReport) {
    Send(kSent, std::size(kSent));
    ExpectTheKnownMachines(Machines());
    CReportSummary reports;
    ASSERT_TRUE(database.ReadSummary(10, 10, reports)) << database.LastError();
    EXPECT_EQ(reports.reports, kReports);
}

TEST_F(ApiServerMachines, AMachineMovesBetweenSignaturesAndBack) {
    const SSent moves[] = {
        {"erin", "pc", &kGdi},
        {"erin", "pc", &kMesa},
        {"erin", "pc", &kGdi},
    };
    for (size_t n = 1; n <= std::size(moves); ++n) {
        SCOPED_TRACE(n);
        Send(&moves[n - 1], 1);
        SMachineSummary machines = Machines();
        EXPECT_EQ(machines.machines, 1);
        EXPECT_EQ(machines.signatures, 1);  // the one left without machines is not counted
        ASSERT_EQ(machines.verdicts.size(), 1u);
        EXPECT_EQ(machines.verdicts[0].name, n == 2 ? "120%" : "No");
        EXPECT_EQ(machines.verdicts[0].reports, n == 3 ? 2 : 1);
    }
}

// A database of each older layout, made by taking this layout's newer
// tables away, is upgraded to the same machines.
TEST_F(ApiServerMachines, AnUpgradeCountsTheStoredReportsMachines) {
    Send(kSent, std::size(kSent));
    for (int layout : {4, 3, 2, 1}) {
        SCOPED_TRACE(layout);
        std::string error;
        ASSERT_TRUE(RewindToLayout(path, layout, error)) << error;
        // The reports of layout 1 are judged after the upgrade, their
        // machines counted as they are; two at a time, newest first, so
        // that a machine's older reports come after its latest.
        CApiDatabase upgraded;
        ASSERT_TRUE(OpenAndJudgeAll(upgraded, path, 2, error)) << error;
        SMachineSummary machines;
        ASSERT_TRUE(upgraded.ReadMachineSummary(10, machines)) << upgraded.LastError();
        ExpectTheKnownMachines(machines);
    }
}

// The page's shares are of machines, and it says so, with the reports beside.
TEST_F(ApiServerMachines, ThePageSharesMachinesWithTheReportsBeside) {
    Send(kSent, std::size(kSent));
    CReportSummary reports;
    ASSERT_TRUE(database.ReadSummary(10, 10, reports)) << database.LastError();
    std::string html = RenderStudioPage(reports, Machines(), FeatureRowNames(), "");
    EXPECT_NE(html.find("<strong id=\"machine-count\">5</strong> machines from <strong "
                        "id=\"report-count\">9</strong> reports"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("Every share counts machines"), std::string::npos);
    // Verdict, machines, share of the five, reports.
    EXPECT_NE(html.find("<tr><td>No</td><td class=\"n\">2</td><td class=\"n\">40.0%</td>"
                        "<td class=\"n\">2</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr><td>Yes</td><td class=\"n\">1</td><td class=\"n\">20.0%</td>"
                        "<td class=\"n\">5</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find(">40.0%</text>"), std::string::npos) << "the chart's share";
    // Missing extensions: share of the three failing machines.
    EXPECT_NE(html.find("<tr><td>GL_ARB_framebuffer_object</td><td class=\"n\">3</td>"
                        "<td class=\"n\">100.0%</td><td class=\"n\">7</td></tr>"),
              std::string::npos);
    // Shaders: machines per outcome with their share, then the reports.
    EXPECT_NE(html.find("<td>Shaders test</td><td class=\"n\">2 (40.0%)</td><td class=\"n\">1 "
                        "(20.0%)</td><td class=\"n\">2 (40.0%)</td><td class=\"n\">6, 1, 2</td>"),
              std::string::npos);
}

// Today three of the five machines meet the rules: alice's desk (now 4.5),
// dave's laptop (1.5, "Just") and tower (2.1, "Yes"); the shared computer's
// two (1.4, "No") do not.
TEST_F(ApiServerMachines, AWhatIfCountsTheMachinesThatWouldStillRunIt) {
    Send(kSent, std::size(kSent));
    const struct {
        const char* query;
        int64_t meeting;
        std::vector<std::string> lostRenderers;
        std::vector<std::string> lostVersions;
    } cases[] = {
        // Only the desk has 3.3; the desk's old driver would have been lost.
        {"gl=3.3", 1, {kGeForce.renderer, kIntel.renderer}, {kGeForce.version, kIntel.version}},
        // Shadows pass on the desk and, through array textures, the laptop.
        {"row4=1", 2, {kIntel.renderer}, {kIntel.version}},
        // Only the laptop lists array textures; the desk's 4.5 lists nothing.
        {"ext=GL_EXT_texture_array",
         1,
         {kIntel.renderer, kMesa.renderer},
         {kIntel.version, kMesa.version}},
        // 2.0 and shaders (a pass with reservations counts): the laptop goes.
        {"gl=2&row0=1", 2, {kGeForce.renderer}, {kGeForce.version}},
        {"gl=1.2&ext=&row0=1", 3, {}, {}},
        {"ext=GL_ARB_vertex_shader,GL_NO_such_extension",
         0,
         {kGeForce.renderer, kIntel.renderer, kMesa.renderer},
         {kGeForce.version, kIntel.version, kMesa.version}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        SWhatIfForm form = ReadWhatIfForm(c.query, FeatureRowNames().size());
        ASSERT_TRUE(form.error.empty()) << form.error;
        SWhatIfAnswer answer;
        ASSERT_TRUE(database.AnswerWhatIf(form.rules, 10, answer)) << database.LastError();
        EXPECT_EQ(answer.machines, kMachines);
        EXPECT_EQ(answer.today, 3);
        EXPECT_EQ(answer.meeting, c.meeting);
        std::vector<std::string> renderers;
        std::vector<std::string> versions;
        for (const SWhatIfCount& lost : answer.lostRenderers) {
            EXPECT_EQ(lost.machines, 1) << lost.name;
            renderers.push_back(lost.name);
        }
        for (const SWhatIfCount& lost : answer.lostVersions) {
            versions.push_back(lost.name);
        }
        std::sort(renderers.begin(), renderers.end());
        std::sort(versions.begin(), versions.end());
        EXPECT_EQ(renderers, c.lostRenderers);
        EXPECT_EQ(versions, c.lostVersions);
    }
}

// The what-if decides each signature once, when an answer first meets it:
// signatures and machines that arrive after an answer count in the next,
// as they do for a server that meets them all at once.
TEST_F(ApiServerMachines, AWhatIfCountsWhatArrivedSinceItsLastAnswer) {
    auto answer = [](CApiDatabase& from, const char* query) {
        SWhatIfAnswer out;
        EXPECT_TRUE(
            from.AnswerWhatIf(ReadWhatIfForm(query, FeatureRowNames().size()).rules, 10, out))
            << from.LastError();
        return out;
    };
    Send(kSent, 3);  // alice's desk, bob's shared computer
    SWhatIfAnswer first = answer(database, "gl=3.3");
    EXPECT_EQ(first.machines, 2);
    EXPECT_EQ(first.today, 1);
    EXPECT_EQ(first.meeting, 0);
    // Then dave's laptop and tower, carol, and alice's new driver: a known
    // signature, new ones of a known list and new lists.
    Send(kSent + 3, std::size(kSent) - 3);
    CApiDatabase fresh;
    ASSERT_TRUE(fresh.Open(path)) << fresh.LastError();
    for (const char* query : {"gl=3.3", "ext=GL_EXT_texture_array", "row4=1&gl=2"}) {
        SCOPED_TRACE(query);
        SWhatIfAnswer later = answer(database, query);
        SWhatIfAnswer whole = answer(fresh, query);
        EXPECT_EQ(later.machines, kMachines);
        EXPECT_EQ(later.today, 3);
        EXPECT_EQ(later.meeting, whole.meeting);
        ASSERT_EQ(later.lostRenderers.size(), whole.lostRenderers.size());
        for (size_t n = 0; n < later.lostRenderers.size(); ++n) {
            EXPECT_EQ(later.lostRenderers[n].name, whole.lostRenderers[n].name);
            EXPECT_EQ(later.lostRenderers[n].machines, whole.lostRenderers[n].machines);
        }
    }
    EXPECT_EQ(answer(database, "gl=3.3").meeting, 1);
    EXPECT_EQ(answer(database, "ext=GL_EXT_texture_array").meeting, 1);
    // Another renderer with the laptop's lists: its shaders pass with
    // reservations only through the lists' shader extensions.
    const SDriver otherGeForce = {kGeForce.version, "GeForce FX 5600", kGeForce.extensions};
    const SSent erin = {"erin", "pc", &otherGeForce};
    Send(&erin, 1);
    SWhatIfAnswer shaders = answer(database, "row0=1");
    EXPECT_EQ(shaders.machines, kMachines + 1);
    EXPECT_EQ(shaders.today, 4);
    EXPECT_EQ(shaders.meeting, 4);
}

TEST(ApiServerWhatIfForm, ReadsBoundedFieldsAndRefusesTheRest) {
    const std::string longName = "GL_" + std::string(kMaxWhatIfExtensionName, 'x');
    std::string tooMany;
    for (size_t n = 0; n <= kMaxWhatIfExtensions; ++n) {
        tooMany += "GL_e" + std::to_string(n) + "+";
    }
    const struct {
        std::string query;
        bool error;
        int major;
        int minor;
        size_t extensions;
        size_t rows;
    } cases[] = {
        {"", false, 0, 0, 0, 0},
        {"gl=3.3&ext=GL_A+GL_B,WGL_C&row4=1&row0=1", false, 3, 3, 3, 2},
        {"gl=4", false, 4, 0, 0, 0},
        {"row6=1&row99=1&other=x", false, 0, 0, 0, 0},  // no such rows: ignored
        {"gl=3.3.1", true, 0, 0, 0, 0},
        {"gl=0", true, 0, 0, 0, 0},
        {"gl=333", true, 0, 0, 0, 0},
        {"gl=-1", true, 0, 0, 0, 0},
        {"ext=GL_%3Cscript%3E", true, 0, 0, 0, 0},
        {"ext=" + longName, true, 0, 0, 0, 0},
        {"ext=" + tooMany, true, 0, 0, 0, 0},
        {"ext=%zz", true, 0, 0, 0, 0},
        {"gl=3&gl=4", true, 0, 0, 0, 0},
        {"ext=" + std::string(kMaxWhatIfQuery, 'a'), true, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.substr(0, 80));
        SWhatIfForm form = ReadWhatIfForm(c.query, FeatureRowNames().size());
        EXPECT_EQ(!form.error.empty(), c.error) << form.error;
        EXPECT_EQ(form.asked, !c.error && (c.major > 0 || c.extensions > 0 || c.rows > 0));
        EXPECT_EQ(form.rules.minMajor, c.major);
        EXPECT_EQ(form.rules.minMinor, c.minor);
        EXPECT_EQ(form.rules.extensions.size(), c.extensions);
        EXPECT_EQ(form.rules.rows.size(), c.rows);
    }
}

// What the form was given comes back escaped, in the form and in the reason
// it was refused.
TEST(ApiServerWhatIfForm, ShowsWhatItWasGivenEscaped) {
    SWhatIfForm form = ReadWhatIfForm("gl=%22%3E%3Cscript%3E&ext=GL_A", FeatureRowNames().size());
    ASSERT_FALSE(form.error.empty());
    std::string html = RenderWhatIf(form, SWhatIfAnswer(), FeatureRowNames());
    EXPECT_EQ(html.find("<script"), std::string::npos) << html;
    EXPECT_NE(html.find("value=\"&quot;&gt;&lt;script&gt;\""), std::string::npos) << html;
    EXPECT_NE(html.find("id=\"what-if-error\""), std::string::npos);
    EXPECT_EQ(html.find("what-if-answer"), std::string::npos);
}

}  // namespace
