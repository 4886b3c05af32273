// A database of the first layout with many reports, opened by the real
// server: the layout changes at once, the stored reports are judged in
// batches while the server answers, a restart goes on where the judging
// stood, and every report is counted exactly once; the administrator's
// commands judge what is left before they run.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apiserver/reports/report_results.h"
#include "apiserver/store/api_database.h"
#include "tests/apiserver/api_request.h"
#include "tests/apiserver/generated_reports.h"
#include "tests/apiserver/raw_http.h"
#include "tests/support/child_process.h"
#include "tests/support/reference_server.h"
#include "tests/support/slow_build.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_until.h"
#include "webapi/stats_reader.h"

namespace {

constexpr int kTimeoutMs = ScaledMs(60000);
constexpr int64_t kOldReports = 20000;
constexpr int64_t kBatch = 2000;
const char kStudioPassword[] = "studio-judging-1";
const char kPassword[] = "owner password 1";

std::string ReadFile(const std::string& path) {
    std::string text;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return text;
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

// One query's rows, each as its columns joined by spaces.
std::vector<std::string> Rows(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
                const unsigned char* text = sqlite3_column_text(stmt, column);
                row += (column ? " " : "") +
                       std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
    } else {
        rows.push_back("error: " + std::string(db ? sqlite3_errmsg(db) : "no database"));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

std::string Value(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows = Rows(path, sql);
    return rows.empty() ? std::string() : rows[0];
}

// The running counts that differ from a recount of the stored results
// (the missing extensions, not kept with the results, aside).
std::vector<std::string> MiscountedNames(const std::string& path) {
    const std::string counts =
        "SELECT kind, hex(name), count FROM report_counts WHERE kind != 'missing'";
    const std::string recount = "SELECT kind, hex(name), n FROM (" + RecountSql() + ")";
    return Rows(path, "SELECT 'kept', * FROM (" + counts + " EXCEPT " + recount +
                          ") UNION ALL SELECT 'recounted', * FROM (" + recount + " EXCEPT " +
                          counts + ")");
}

bool SetStudioPassword(const std::string& path) {
    CPasswordHash admin;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    bool set = HashPassword(kStudioPassword, kTestHashIterations, admin) &&
               sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
               sqlite3_prepare_v2(db, "INSERT INTO admin_password VALUES (1, ?1, ?2, ?3)", -1,
                                  &stmt, nullptr) == SQLITE_OK &&
               sqlite3_bind_blob(stmt, 1, admin.salt.data(), static_cast<int>(admin.salt.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK &&
               sqlite3_bind_blob(stmt, 2, admin.hash.data(), static_cast<int>(admin.hash.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK &&
               sqlite3_bind_int(stmt, 3, admin.iterations) == SQLITE_OK &&
               sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return set;
}

class ApiServerJudging : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.empty());
        owner.appKey = "judgingkey";
        owner.secret = "judgingsecret";
        owner.user = "owner";
        ASSERT_TRUE(HashPassword(kPassword, kTestHashIterations, owner.password));
        std::string error;
        ASSERT_TRUE(WriteFirstLayoutDatabase(path, owner, kOldReports, error)) << error;
    }
    void TearDown() override {
        server.Stop(kTimeoutMs);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Starts "serve" with `extra` options; false when it does not come up.
    bool Serve(const std::vector<std::string>& extra) {
        std::vector<std::string> argv = {CReferenceServer::BinaryPath(),
                                         "serve",
                                         "--db",
                                         path,
                                         "--port",
                                         "0",
                                         "--hash-iterations",
                                         std::to_string(kTestHashIterations)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        std::string line;
        if (!server.Start(argv, log) || !server.ReadLine(line, kTimeoutMs)) {
            return false;
        }
        port = std::atoi(line.c_str() + line.rfind(':') + 1);
        return port > 0;
    }
    bool LogSays(const std::string& text) {
        return WaitUntil([&] { return ReadFile(log).find(text) != std::string::npos; }, kTimeoutMs);
    }
    CRawResponse Send(const std::string& method, const std::string& data) {
        CSignedCall call;
        call.method = method;
        call.key = owner.appKey;
        call.secret = owner.secret;
        call.data = data;
        return RawExchange(port, RawRequest("POST", "/api/" + method, call.Form(),
                                            BasicAuth(owner.user, kPassword)));
    }
    std::string Judged() { return Value(path, "SELECT count(*) FROM report_results"); }

    std::string folder = MakeTempFolder("gloamtest-judging");
    std::string path = folder + "/old.db";
    std::string log = folder + "/server.log";
    SGeneratedOwner owner;
    CChildProcess server;
    int port = 0;
};

TEST_F(ApiServerJudging, OldReportsAreJudgedInBatchesWhileTheServerAnswers) {
    // Three batches, then the server leaves the rest to its next start.
    ASSERT_TRUE(Serve({"--judge-batch", std::to_string(kBatch), "--judge-batches", "3"}))
        << ReadFile(log);
    ASSERT_TRUE(LogSays("judging the stored reports: paused at 6000 of 20000")) << ReadFile(log);
    EXPECT_NE(ReadFile(log).find("judging the stored reports: 0 of 20000"), std::string::npos);
    // The layout is the new one, the reports judged newest first.
    EXPECT_EQ(Value(path, "PRAGMA user_version"), std::to_string(CApiDatabase::kSchemaVersion));
    EXPECT_EQ(Value(path, "SELECT min(report_id), max(report_id) FROM report_results"),
              "14001 20000");

    // The server answers a sign-in and stores a report with the judging
    // under way; the new report is judged on arrival.
    EXPECT_EQ(Send("login", "{}").status, 200);
    CRawResponse stored = Send("glStats", ReportDocument("Arrival 1"));
    EXPECT_EQ(stored.status, 200) << stored.body;
    EXPECT_EQ(Judged(), "6001");
    EXPECT_TRUE(MiscountedNames(path).empty()) << ::testing::PrintToString(MiscountedNames(path));

    // The studio page says how many are left. Its password goes straight
    // into the database: set-admin-password would judge them all first.
    ASSERT_TRUE(SetStudioPassword(path));
    CRawResponse page =
        RawExchange(port, RawRequest("GET", "/studio/", "", BasicAuth("s", kStudioPassword)));
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<strong id=\"unjudged-count\">14000</strong>"), std::string::npos)
        << page.body;
    EXPECT_NE(page.body.find("<strong id=\"report-count\">6001</strong>"), std::string::npos);

    // A restart goes on where the judging stood.
    server.Stop(kTimeoutMs);
    ASSERT_TRUE(Serve({"--judge-batch", std::to_string(kBatch), "--judge-batches", "2"}));
    ASSERT_TRUE(LogSays("paused at 10000 of 20000")) << ReadFile(log);
    EXPECT_NE(ReadFile(log).find("judging the stored reports: 6000 of 20000"), std::string::npos);
    EXPECT_EQ(Judged(), "10001");
    EXPECT_TRUE(MiscountedNames(path).empty());

    // Then to the end, with reports arriving meanwhile.
    server.Stop(kTimeoutMs);
    ASSERT_TRUE(Serve({"--judge-batch", "500"}));
    for (int n = 2; n <= 4; ++n) {
        EXPECT_EQ(Send("glStats", ReportDocument("Arrival " + std::to_string(n))).status, 200);
    }
    ASSERT_TRUE(LogSays("judging the stored reports: done, 20000 of 20000")) << ReadFile(log);
    EXPECT_EQ(Judged(), "20004");
    EXPECT_EQ(Value(path, "SELECT count FROM report_counts WHERE kind = 'reports'"), "20004");
    EXPECT_TRUE(MiscountedNames(path).empty()) << ::testing::PrintToString(MiscountedNames(path));
    EXPECT_EQ(Value(path, "SELECT count(*) FROM server_settings WHERE name LIKE 'unjudged%'"), "0");
    // Each judged report has the program's own results for its document.
    for (int64_t id : {1, 7, 13999, 14001, 20000}) {
        std::map<std::string, std::string> members;
        ASSERT_TRUE(ReadStatsDocument(GeneratedDocument(id), members));
        CReportResults results = JudgeReport(members);
        EXPECT_EQ(Value(path,
                        "SELECT verdict, row_outcomes, renderer, gl_version FROM "
                        "report_results WHERE report_id = " +
                            std::to_string(id)),
                  results.verdict + " " + results.rowOutcomes + " " + results.renderer + " " +
                      results.glVersion);
    }

    // Nothing is left at the next start.
    server.Stop(kTimeoutMs);
    ASSERT_TRUE(Serve({}));
    EXPECT_EQ(Send("login", "{}").status, 200);
    EXPECT_EQ(ReadFile(log).find("judging the stored reports: 20000 of 20000"), std::string::npos);
}

TEST_F(ApiServerJudging, AdministratorsCommandsJudgeWhatIsLeftFirst) {
    ASSERT_TRUE(Serve({"--judge-batch", std::to_string(kBatch), "--judge-batches", "1"}));
    ASSERT_TRUE(LogSays("paused at 2000 of 20000")) << ReadFile(log);
    server.Stop(kTimeoutMs);

    CProcessResult listed;
    ASSERT_TRUE(RunProcess({CReferenceServer::BinaryPath(), "list-reports", "--db", path}, "",
                           listed, kTimeoutMs));
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.err.find("Z judging the stored reports: 2000 of 20000\n"), std::string::npos)
        << listed.err;
    EXPECT_NE(listed.err.find("Z judging the stored reports: done, 20000 of 20000\n"),
              std::string::npos)
        << listed.err;
    EXPECT_NE(listed.out.find("\n20000 report(s)\n"), std::string::npos);
    EXPECT_EQ(Judged(), "20000");
    EXPECT_TRUE(MiscountedNames(path).empty()) << ::testing::PrintToString(MiscountedNames(path));

    // Judged once: the next command has nothing to do.
    CProcessResult again;
    ASSERT_TRUE(RunProcess({CReferenceServer::BinaryPath(), "list-reports", "--db", path}, "",
                           again, kTimeoutMs));
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out, listed.out);
}

}  // namespace
