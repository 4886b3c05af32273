// The machines behind the reports: one player testing one machine five
// times is one machine, two accounts on one host are two, one account's two
// hosts are two; each machine counts at its latest report's signature. The
// same counts come back after an upgrade from each older layout, and the
// studio page shows them with the reports beside.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "apiserver/reports/report_results.h"
#include "apiserver/signin/password_hash.h"
#include "apiserver/store/api_database.h"
#include "apiserver/web/studio_page.h"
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
    {"alice", "desk", &kIntel},   {"bob", "shared", &kGdi},     {"alice", "desk", &kIntel},
    {"dave", "laptop", &kGeForce}, {"alice", "desk", &kIntel},  {"carol", "shared", &kGdi},
    {"alice", "desk", &kIntel},   {"dave", "tower", &kIntel},   {"alice", "desk", &kMesa},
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
    const struct {
        int version;
        const char* drop;
    } layouts[] = {
        {3, "DROP TABLE machines; DROP TABLE signatures; DROP TABLE extension_lists;"},
        {2, "DROP TABLE machines; DROP TABLE signatures; DROP TABLE extension_lists;"
            "DROP TABLE sign_in_places; DROP TABLE server_settings;"},
        {1, "DROP TABLE machines; DROP TABLE signatures; DROP TABLE extension_lists;"
            "DROP TABLE sign_in_places; DROP TABLE server_settings; DROP TABLE report_counts;"
            "DROP TABLE report_results; DROP TABLE admin_password;"},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.version);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        std::string sql = std::string(layout.drop) +
                          "PRAGMA user_version = " + std::to_string(layout.version);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);

        CApiDatabase upgraded;
        ASSERT_TRUE(upgraded.Open(path)) << upgraded.LastError();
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
    std::string html = RenderStudioPage(reports, Machines(), FeatureRowNames());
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

}  // namespace
