// The store's transactions: what is not committed is rolled back, and no
// failure leaves a transaction open on the shared connection; the top lists
// read from an index, and the summary read beside the reports.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <system_error>
#include <vector>

#include "apiserver/signin/password_hash.h"
#include "apiserver/store/api_database.h"
#include "apiserver/store/sqlite_transaction.h"
#include "tests/apiserver/older_layouts.h"
#include "tests/support/slow_build.h"
#include "tests/support/temp_folder.h"

namespace {

// An in-memory database with a table whose foreign key is checked only at
// commit, so that a commit can be refused.
class ApiServerTransaction : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        ASSERT_TRUE(Exec("PRAGMA foreign_keys = ON"));
        ASSERT_TRUE(Exec("CREATE TABLE owners (id INTEGER PRIMARY KEY)"));
        ASSERT_TRUE(
            Exec("CREATE TABLE notes (owner INTEGER REFERENCES owners(id) "
                 "DEFERRABLE INITIALLY DEFERRED)"));
        ASSERT_TRUE(Exec("INSERT INTO owners VALUES (1)"));
    }
    void TearDown() override { sqlite3_close(db); }

    bool Exec(const std::string& sql) {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    int Notes() {
        sqlite3_stmt* stmt = nullptr;
        int count = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM notes", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            count = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
        return count;
    }
    // No transaction is open on the connection.
    bool Idle() { return sqlite3_get_autocommit(db) != 0; }

    sqlite3* db = nullptr;
};

TEST_F(ApiServerTransaction, OnlyACommittedTransactionKeepsItsWork) {
    const struct {
        const char* name;
        int owner;  // 2 has no row in owners: the commit is refused
        bool commit;
        bool committed;
    } cases[] = {
        {"committed", 1, true, true},
        {"left without a commit", 1, false, false},
        {"commit refused", 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Exec("DELETE FROM notes"));
        {
            CTransaction transaction(db);
            ASSERT_TRUE(transaction.Begun());
            ASSERT_TRUE(Exec("INSERT INTO notes VALUES (" + std::to_string(c.owner) + ")"));
            if (c.commit) {
                EXPECT_EQ(transaction.Commit(), c.committed);
            }
        }
        EXPECT_EQ(Notes(), c.committed ? 1 : 0);
        EXPECT_TRUE(Idle());
    }
}

TEST_F(ApiServerTransaction, OneThatCouldNotBeginLeavesTheOpenOneAlone) {
    CTransaction outer(db);
    ASSERT_TRUE(outer.Begun());
    ASSERT_TRUE(Exec("INSERT INTO notes VALUES (1)"));
    {
        // SQLite does not nest transactions: this BEGIN fails.
        CTransaction inner(db);
        EXPECT_FALSE(inner.Begun());
        EXPECT_FALSE(inner.Commit());
    }
    EXPECT_FALSE(Idle());
    EXPECT_TRUE(outer.Commit());
    EXPECT_EQ(Notes(), 1);
    EXPECT_TRUE(Idle());
}

// A folder of the test's own, removed with what it holds at the end.
struct SScratchFolder {
    std::string path = MakeTempFolder("gloamtest-store");
    ~SScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// A database with one application and one account, and reports for them.
class ApiServerStore : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        ASSERT_TRUE(database.Create(Path())) << database.LastError();
        ASSERT_TRUE(database.AddApplication("demo", "key", "secret")) << database.LastError();
        CPasswordHash hash;
        hash.salt = "salt";
        hash.hash = "hash";
        hash.iterations = kMinPasswordIterations;
        ASSERT_TRUE(database.AddAccount("alice", hash)) << database.LastError();
        std::string secret;
        ASSERT_TRUE(database.FindAccount("alice", accountId, hash));
        ASSERT_TRUE(database.FindApplication("key", applicationId, secret));
    }
    std::string Path() const { return folder.path + "/api.sqlite"; }
    CNewReport Report(const std::string& renderer) const {
        CNewReport report;
        report.accountId = accountId;
        report.applicationId = applicationId;
        report.document = "{}";
        report.results.verdict = "Yes";
        report.results.renderer = renderer;
        return report;
    }
    int64_t StoredReports() {
        CReportSummary summary;
        EXPECT_TRUE(database.ReadSummary(10, 10, summary)) << database.LastError();
        return summary.reports;
    }

    SScratchFolder folder;
    CApiDatabase database;
    int64_t accountId = 0;
    int64_t applicationId = 0;
};

// A batch of reports is stored whole or not at all, and a refused batch
// leaves the database ready for the next.
TEST_F(ApiServerStore, AFailedBatchStoresNothingAndTheNextIsStored) {
    std::vector<CNewReport> batch = {Report("r"), Report("r")};
    batch[1].accountId = accountId + 1;  // no such account
    EXPECT_FALSE(database.StoreReports(batch));
    EXPECT_NE(database.LastError().find("cannot store the report"), std::string::npos)
        << database.LastError();
    std::vector<CStoredReport> stored;
    ASSERT_TRUE(database.ListReports(stored)) << database.LastError();
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(StoredReports(), 0);

    batch[1].accountId = accountId;
    ASSERT_TRUE(database.StoreReports(batch)) << database.LastError();
    ASSERT_TRUE(database.ListReports(stored)) << database.LastError();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].id, batch[0].id);
    EXPECT_EQ(stored[1].id, batch[1].id);
    EXPECT_EQ(StoredReports(), 2);
}

// The plan of `sql` on the database at `path`, one line per step.
std::string QueryPlan(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::string plan;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &stmt, nullptr) ==
            SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
            plan += "\n";
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return plan;
}

// The most common names of a kind come from the top of an index, in a
// database made in this layout and in one upgraded from the layout before
// the index, and the lists stay right: most common first, ties by name.
TEST_F(ApiServerStore, TheTopListsAreReadFromTheTopOfAnIndex) {
    std::vector<CNewReport> batch;
    for (const char* renderer : {"b", "a", "c", "a", "d", "c", "a", "d"}) {
        batch.push_back(Report(renderer));
    }
    ASSERT_TRUE(database.StoreReports(batch)) << database.LastError();
    CApiDatabase reopened;
    for (bool upgraded : {false, true}) {
        SCOPED_TRACE(upgraded ? "upgraded from layout 3" : "made in this layout");
        CApiDatabase& opened = upgraded ? reopened : database;
        if (upgraded) {
            std::string error;
            ASSERT_TRUE(RewindToLayout(Path(), 3, error)) << error;
            EXPECT_EQ(QueryPlan(Path(), kTopCountsSql).find("report_counts_by_count"),
                      std::string::npos);
            ASSERT_TRUE(reopened.Open(Path())) << reopened.LastError();
        }
        std::string plan = QueryPlan(Path(), kTopCountsSql);
        EXPECT_NE(plan.find("INDEX report_counts_by_count"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
        CReportSummary summary;
        ASSERT_TRUE(opened.ReadSummary(3, 0, summary)) << opened.LastError();
        ASSERT_EQ(summary.renderers.size(), 3u);
        const std::pair<const char*, int64_t> expected[] = {{"a", 3}, {"c", 2}, {"d", 2}};
        for (size_t i = 0; i < summary.renderers.size(); ++i) {
            EXPECT_EQ(summary.renderers[i].name, expected[i].first) << i;
            EXPECT_EQ(summary.renderers[i].count, expected[i].second) << i;
        }
    }
}

// The summary is read on a connection of its own: while a summary's read
// transaction is open, reports are stored, and the next summary has them.
TEST_F(ApiServerStore, ReportsAreStoredWhileTheSummaryIsRead) {
    std::vector<CNewReport> first = {Report("first")};
    ASSERT_TRUE(database.StoreReports(first)) << database.LastError();
    CReportSummary during;
    bool storedMeanwhile = false;
    ASSERT_TRUE(database.ReadSummary(10, 10, during, [&] {
        std::future<bool> store = std::async(std::launch::async, [this] {
            std::vector<CNewReport> batch = {Report("second"), Report("third")};
            return database.StoreReports(batch);
        });
        // The wait only bounds a store held up by the read.
        ASSERT_EQ(store.wait_for(std::chrono::milliseconds(ScaledMs(30000))),
                  std::future_status::ready);
        storedMeanwhile = store.get();
    })) << database.LastError();
    EXPECT_TRUE(storedMeanwhile) << database.LastError();
    // The read saw one moment: the time before the store.
    EXPECT_EQ(during.reports, 1);
    ASSERT_EQ(during.recent.size(), 1u);
    EXPECT_EQ(StoredReports(), 3);
}

}  // namespace
