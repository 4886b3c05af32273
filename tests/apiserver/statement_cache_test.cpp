// The connection's statement cache: a statement borrowed again behaves as a
// freshly prepared one, whatever its last use left behind.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "apiserver/store/sqlite_statement.h"
#include "apiserver/store/sqlite_statement_cache.h"

namespace {

const char kInsert[] = "INSERT INTO names (name) VALUES (?1)";
const char kCount[] = "SELECT count(*), count(name) FROM names WHERE name IS ?1 OR ?1 IS NULL";

class ApiServerStatementCache : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db, "CREATE TABLE names (name TEXT UNIQUE)", nullptr, nullptr, nullptr),
            SQLITE_OK);
        cache.Attach(db);
    }
    void TearDown() override {
        cache.Attach(nullptr);
        // Refused while any statement is left unfinalized.
        EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    }

    // Rows matching `name` (all rows when unbound) and how many of those
    // have a name, read through `stmt`.
    static std::string Count(CStatement& stmt, const char* name) {
        if (!stmt.Ok() || (name && !stmt.BindText(1, name)) || stmt.Step() != SQLITE_ROW) {
            return "error";
        }
        return std::to_string(stmt.Int(0)) + "/" + std::to_string(stmt.Int(1));
    }
    int Insert(const char* name) {
        CStatement stmt(cache, kInsert);
        return stmt.Ok() && stmt.BindText(1, name) ? stmt.Step() : -1;
    }

    sqlite3* db = nullptr;
    CStatementCache cache;
};

TEST_F(ApiServerStatementCache, AReusedStatementAnswersAsAFreshOne) {
    // Each step: what to insert (null: nothing), then which name to count
    // (null: leave the parameter unbound, which must not keep the last one).
    const struct {
        const char* insert;
        const char* count;
    } steps[] = {
        {"ada", "ada"},  {"bob", "ada"},      {nullptr, "bob"}, {nullptr, nullptr},
        {"cy", nullptr}, {nullptr, "nobody"}, {nullptr, "cy"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.insert ? step.insert : "-") + " " +
                     (step.count ? step.count : "unbound"));
        if (step.insert) {
            ASSERT_EQ(Insert(step.insert), SQLITE_DONE);
        }
        CStatement fresh(db, kCount);
        std::string expected = Count(fresh, step.count);
        ASSERT_NE(expected, "error");
        CStatement cached(cache, kCount);
        EXPECT_EQ(Count(cached, step.count), expected);
    }
}

TEST_F(ApiServerStatementCache, AFailedStepDoesNotSpoilTheNextUse) {
    ASSERT_EQ(Insert("ada"), SQLITE_DONE);
    EXPECT_EQ(Insert("ada"), SQLITE_CONSTRAINT);
    EXPECT_EQ(Insert("bob"), SQLITE_DONE);
    CStatement all(cache, kCount);
    EXPECT_EQ(Count(all, nullptr), "2/2");
}

TEST_F(ApiServerStatementCache, TheSameStatementHeldTwiceGivesTwoIndependentOnes) {
    ASSERT_EQ(Insert("ada"), SQLITE_DONE);
    ASSERT_EQ(Insert("bob"), SQLITE_DONE);
    CStatement outer(cache, "SELECT name FROM names ORDER BY name");
    ASSERT_EQ(outer.Step(), SQLITE_ROW);
    EXPECT_EQ(outer.Bytes(0), "ada");
    {
        CStatement inner(cache, "SELECT name FROM names ORDER BY name");
        ASSERT_EQ(inner.Step(), SQLITE_ROW);
        EXPECT_EQ(inner.Bytes(0), "ada");
    }
    ASSERT_EQ(outer.Step(), SQLITE_ROW);
    EXPECT_EQ(outer.Bytes(0), "bob");
}

TEST_F(ApiServerStatementCache, SqlThatCannotBePreparedIsRefusedEachTime) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        CStatement stmt(cache, "SELECT nothing FROM nowhere");
        EXPECT_FALSE(stmt.Ok());
    }
}

}  // namespace
