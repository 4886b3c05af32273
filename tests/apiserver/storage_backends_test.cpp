// The server's two stores, the SQLite file and PostgreSQL, held to the same
// cases: what Create keeps and refuses, applications and accounts, the
// administrator's password, the sign-in places, and reports stored whole or
// not at all, from many threads at once, with counts that equal a recount.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "apiserver/store/api_database.h"
#include "apiserver/store/pg_database.h"
#include "tests/support/postgres_cluster.h"
#include "tests/support/temp_folder.h"

namespace {

// An SQLite file in a folder of the test's own.
class CSqliteBackend {
  public:
    using Database = CApiDatabase;
    CSqliteBackend() : folder(MakeTempFolder("gloamtest-store")) {}
    ~CSqliteBackend() {
        // With an error code, a failed removal is reported instead of thrown, which would end the
        // process from inside a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Error() const { return folder.empty() ? "no folder" : ""; }
    std::string Where() const { return folder + "/api.sqlite"; }
    // Puts a table of someone else's where the store would go.
    bool AddForeignTable() const {
        sqlite3* db = nullptr;
        const bool made =
            sqlite3_open(Where().c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr) == SQLITE_OK;
        // Closed on failure too: sqlite3_open usually hands back a handle even when it fails, and
        // closing a null one does nothing.
        sqlite3_close(db);
        return made;
    }

  private:
    std::string folder;
};

// A PostgreSQL server of the test's own, reached as the server reaches it.
class CPostgresBackend {
  public:
    using Database = CPgDatabase;
    // libpq looks for the password file in the environment of the whole process, so the backend
    // made last decides it for new connections, and the end of any backend unsets it.
    CPostgresBackend() { setenv("PGPASSFILE", cluster.PassFile().c_str(), 1); }
    ~CPostgresBackend() { unsetenv("PGPASSFILE"); }
    std::string Error() const { return cluster.Error(); }
    std::string Where() const { return cluster.Uri(); }
    bool AddForeignTable() const {
        std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(Where().c_str()),
                                                                &PQfinish);
        // A failed connection needs no check of its own: PQexec then returns null, and
        // PQresultStatus reads null as a fatal error.
        std::unique_ptr<PGresult, decltype(&PQclear)> result(
            PQexec(connection.get(), "CREATE TABLE other (x int)"), &PQclear);
        return PQresultStatus(result.get()) == PGRES_COMMAND_OK;
    }

  private:
    CPostgresCluster cluster;
};

// Gives each case a backend and a database object of its own. MakeStore has to run before Report,
// which puts the two ids read back there into its reports.
template <class Backend>
class StorageBackendTest : public ::testing::Test {
  protected:
    using Database = typename Backend::Database;

    void SetUp() override { ASSERT_EQ(backend.Error(), ""); }

    // A store made with one application and the account "alice".
    void MakeStore() {
        ASSERT_TRUE(database.Create(backend.Where())) << database.LastError();
        ASSERT_TRUE(database.AddApplication("demo", "key", "secret")) << database.LastError();
        ASSERT_TRUE(database.AddAccount("alice", Hash("alice's"))) << database.LastError();
        std::string secret;
        CPasswordHash stored;
        ASSERT_TRUE(database.FindAccount("alice", accountId, stored));
        ASSERT_TRUE(database.FindApplication("key", applicationId, secret));
    }
    static CPasswordHash Hash(const std::string& salt) {
        CPasswordHash hash;
        hash.salt = salt;
        // Four bytes with a zero inside: without the length the string would end after the h, and
        // a store that cuts at a zero byte would go unnoticed.
        hash.hash = std::string("h\0sh", 4);
        hash.iterations = kMinPasswordIterations;
        return hash;
    }
    CNewReport Report(const std::string& verdict, const std::string& renderer) const {
        CNewReport report;
        report.accountId = accountId;
        report.applicationId = applicationId;
        report.receivedAt = 1700000000;
        // The explicit length carries the text past its zero byte, and 0xff is not valid UTF-8, so
        // only a store that treats documents as bytes gives this back unchanged.
        report.document = std::string("{\"bytes\":\"\0\xff\"}", 15);
        report.results.verdict = verdict;
        // The first row passes in every report and the second fails exactly when the verdict is
        // not Yes, so the failures of the second row must equal the number of failing reports.
        report.results.rowOutcomes = verdict == "Yes" ? "PP" : "PF";
        report.results.failing = verdict != "Yes";
        report.results.missingExtensions = {"GL_ARB_shadow"};
        report.results.renderer = renderer;
        report.results.glVersion = "4.6";
        return report;
    }

    // Declared before the database and so destroyed after it: the database object is gone before
    // its folder or cluster is.
    Backend backend;
    Database database;
    int64_t accountId = 0;
    int64_t applicationId = 0;
};

using Backends = ::testing::Types<CSqliteBackend, CPostgresBackend>;
// Every case below runs once per backend. The fixture is a dependent base class there, so its
// members are reached through "this->" and its types through TestFixture.
TYPED_TEST_SUITE(StorageBackendTest, Backends);

TYPED_TEST(StorageBackendTest, CreateKeepsItsOwnAndRefusesOthers) {
    auto& database = this->database;
    // Opening must not create a store: before the first Create it fails.
    EXPECT_FALSE(database.Open(this->backend.Where()));
    this->MakeStore();
    // A second init keeps what is there.
    typename TestFixture::Database again;
    ASSERT_TRUE(again.Create(this->backend.Where())) << again.LastError();
    int64_t id = 0;
    std::string secret;
    EXPECT_TRUE(again.FindApplication("key", id, secret));
    EXPECT_EQ(secret, "secret");

    TypeParam other;
    ASSERT_EQ(other.Error(), "");
    ASSERT_TRUE(other.AddForeignTable());
    typename TestFixture::Database refused;
    // The foreign table alone must make Create refuse. Open then fails as well, so the refused
    // Create left nothing behind that passes for a store.
    EXPECT_FALSE(refused.Create(other.Where()));
    EXPECT_NE(refused.LastError().find("refusing"), std::string::npos) << refused.LastError();
    EXPECT_FALSE(refused.Open(other.Where()));
    EXPECT_NE(refused.LastError().find("init"), std::string::npos) << refused.LastError();
}

TYPED_TEST(StorageBackendTest, KeepsApplicationsAccountsAndTheAdminPassword) {
    this->MakeStore();
    auto& database = this->database;
    // Only the key repeats here, the name is new, so it is the key that gets this refused.
    EXPECT_FALSE(database.AddApplication("again", "key", "other")) << "a key is one application's";
    EXPECT_FALSE(database.AddAccount("alice", this->Hash("x"))) << "a name is one account's";
    int64_t id = 0;
    std::string secret;
    CPasswordHash hash;
    EXPECT_FALSE(database.FindApplication("nokey", id, secret));
    EXPECT_FALSE(database.FindAccount("bob", id, hash));
    // Names are bytes: another spelling is another account.
    const std::string name = "J\xc3\xbcrgen\xff";
    ASSERT_TRUE(database.AddAccount(name, this->Hash("j"))) << database.LastError();
    ASSERT_TRUE(database.FindAccount(name, id, hash));
    EXPECT_EQ(hash.salt, "j");
    EXPECT_EQ(hash.hash, std::string("h\0sh", 4));
    EXPECT_EQ(hash.iterations, kMinPasswordIterations);
    // The same name without its last byte must miss, which shows that the odd byte was neither
    // dropped nor replaced when the account was stored.
    EXPECT_FALSE(database.FindAccount("J\xc3\xbcrgen", id, hash));

    EXPECT_FALSE(database.FindAdminPassword(hash));
    ASSERT_TRUE(database.SetAdminPassword(this->Hash("first")));
    // Setting the password again replaces it rather than failing, unlike adding an application or
    // account twice.
    ASSERT_TRUE(database.SetAdminPassword(this->Hash("second")));
    ASSERT_TRUE(database.FindAdminPassword(hash));
    EXPECT_EQ(hash.salt, "second");
}

TYPED_TEST(StorageBackendTest, RemembersSignInPlacesUntilTheyAreOld) {
    this->MakeStore();
    auto& database = this->database;
    std::string key;
    ASSERT_TRUE(database.ReadSignInPlaceKey(key)) << database.LastError();
    EXPECT_EQ(key.size(), 32u);
    EXPECT_FALSE(database.FindSignInPlace("place", 0));
    ASSERT_TRUE(database.RememberSignInPlace("place", 100, 0));
    // An older sign-in never moves the time back.
    ASSERT_TRUE(database.RememberSignInPlace("place", 50, 0));
    // The bound is inclusive: last seen at 100, the place is found from 100 on but not from 101.
    // It also shows that the sign-in at 50 did not replace the time.
    EXPECT_TRUE(database.FindSignInPlace("place", 100));
    EXPECT_FALSE(database.FindSignInPlace("place", 101));
    // Remembering another forgets those last seen before the bound.
    ASSERT_TRUE(database.RememberSignInPlace("later", 300, 200));
    // With a bound of 0 an old entry would still be found, so this miss means the place, last seen
    // at 100 and thus before 200, was really removed.
    EXPECT_FALSE(database.FindSignInPlace("place", 0));
    EXPECT_TRUE(database.FindSignInPlace("later", 300));
}

TYPED_TEST(StorageBackendTest, StoresABatchWholeOrNotAtAll) {
    this->MakeStore();
    auto& database = this->database;
    std::vector<CNewReport> batch = {this->Report("Yes", "A"), this->Report("No", "B")};
    // The valid report comes first, so a store that writes one by one has to take it back when the
    // second fails. Neither the list nor the summary may show it.
    batch[1].accountId = this->accountId + 1;  // no such account
    EXPECT_FALSE(database.StoreReports(batch));
    EXPECT_NE(database.LastError().find("cannot store the report"), std::string::npos)
        << database.LastError();
    std::vector<CStoredReport> stored;
    ASSERT_TRUE(database.ListReports(stored)) << database.LastError();
    EXPECT_TRUE(stored.empty());
    CReportSummary summary;
    ASSERT_TRUE(database.ReadSummary(10, 10, summary)) << database.LastError();
    EXPECT_EQ(summary.reports, 0);

    batch[1].accountId = this->accountId;
    ASSERT_TRUE(database.StoreReports(batch)) << database.LastError();
    ASSERT_TRUE(database.ListReports(stored)) << database.LastError();
    ASSERT_EQ(stored.size(), 2u);
    // StoreReports writes the new ids into the batch it is given, and the list returns the reports
    // in batch order.
    EXPECT_EQ(stored[0].id, batch[0].id);
    EXPECT_EQ(stored[1].id, batch[1].id);
    EXPECT_EQ(stored[0].document, batch[0].document) << "documents are kept byte for byte";
    EXPECT_EQ(stored[1].userName, "alice");
    EXPECT_EQ(stored[1].applicationName, "demo");
    EXPECT_EQ(stored[1].verdict, "No");
    EXPECT_EQ(stored[1].rowOutcomes, "PF");
}

TYPED_TEST(StorageBackendTest, CountsFromManyThreadsEqualARecount) {
    this->MakeStore();
    auto& database = this->database;
    constexpr int kThreads = 8;
    constexpr int kBatches = 12;
    std::vector<std::thread> threads;
    std::vector<std::vector<int64_t>> ids(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // All threads share one database object. The thread number is captured by value because
        // the loop goes on changing it, and each thread appends only to its own list, in a vector
        // sized beforehand, so the ids need no lock.
        threads.emplace_back([&, t] {
            for (int b = 0; b < kBatches; ++b) {
                // Thread t's renderer "R<t>"; one report in three fails.
                std::vector<CNewReport> batch = {
                    this->Report(b % 3 == 0 ? "No" : "Yes", "R" + std::to_string(t)),
                    this->Report("Yes", "shared")};
                // A failed batch is not reported here; it leaves its thread's list short of the 24
                // ids that are checked after the join.
                if (database.StoreReports(batch)) {
                    ids[t].push_back(batch[0].id);
                    ids[t].push_back(batch[1].id);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<int64_t> distinct;
    for (const std::vector<int64_t>& each : ids) {
        ASSERT_EQ(each.size(), 2u * kBatches);
        distinct.insert(each.begin(), each.end());
    }
    // 2 reports x 8 threads x 12 batches = 192. A set of that size proves that no id was given out
    // twice.
    constexpr int64_t kAll = 2 * kThreads * kBatches;
    EXPECT_EQ(static_cast<int64_t>(distinct.size()), kAll);

    std::vector<CStoredReport> stored;
    ASSERT_TRUE(database.ListReports(stored)) << database.LastError();
    ASSERT_EQ(static_cast<int64_t>(stored.size()), kAll);
    // Recounted from the listed reports, to be held against the summary. Batches 0, 3, 6 and 9 of
    // each thread fail, which makes 4 x 8 = 32.
    int64_t failing = 0;
    for (const CStoredReport& report : stored) {
        failing += report.verdict == "No" ? 1 : 0;
    }
    CReportSummary summary;
    // At most 3 names in the ranked lists and the 5 newest reports.
    ASSERT_TRUE(database.ReadSummary(3, 5, summary)) << database.LastError();
    EXPECT_EQ(summary.reports, kAll);
    EXPECT_EQ(summary.failing, failing);
    ASSERT_EQ(summary.verdicts.size(), 2u);
    EXPECT_EQ(summary.verdicts[0].name, "Yes");
    EXPECT_EQ(summary.verdicts[0].count, kAll - failing);
    EXPECT_EQ(summary.verdicts[1].count, failing);
    ASSERT_EQ(summary.rows.size(), 2u);
    // The first index is the row and the second the outcome: 0 counts passes and 2 counts
    // failures. Row one passes in all 192 reports, row two fails in 32.
    EXPECT_EQ(summary.rows[0][0], kAll);
    EXPECT_EQ(summary.rows[1][2], failing);
    // The most common first, then by name, at most `top`.
    ASSERT_EQ(summary.renderers.size(), 3u);
    // Nine renderers were stored: "shared" 96 times and R0 to R7 12 times each. The tie is broken
    // by name, so the limit of three cuts after R1.
    EXPECT_EQ(summary.renderers[0].name, "shared");
    EXPECT_EQ(summary.renderers[0].count, kThreads * kBatches);
    EXPECT_EQ(summary.renderers[1].name, "R0");
    EXPECT_EQ(summary.renderers[2].name, "R1");
    ASSERT_EQ(summary.missing.size(), 1u);
    // Every report names the missing extension, passing ones included, yet the count is 32: the
    // summary takes missing extensions from failing reports only.
    EXPECT_EQ(summary.missing[0].count, failing);
    ASSERT_EQ(summary.recent.size(), 5u);
    // The summary runs from the newest report back while the list ends with the newest, so the
    // first of one is the last of the other.
    EXPECT_EQ(summary.recent[0].id, stored.back().id);
    EXPECT_EQ(summary.recent[0].document, "") << "the newest come without their documents";
}

}  // namespace
