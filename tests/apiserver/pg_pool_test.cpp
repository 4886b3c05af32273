// The server's PostgreSQL connections against a real PostgreSQL: values in
// and out in binary, failures told apart, the pool's size kept, and the
// pool reconnecting by itself after the database was restarted.
#include "apiserver/store/pg_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/postgres_cluster.h"
#include "tests/support/slow_build.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kNoWait{0};
// Bounds a hang only.
constexpr milliseconds kLongWait{ScaledMs(20000)};

class PgPoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(cluster.Ready()) << cluster.Error();
        // libpq reads the password from there, as the server's would.
        setenv("PGPASSFILE", cluster.PassFile().c_str(), 1);
    }
    void TearDown() override { unsetenv("PGPASSFILE"); }

    CPostgresCluster cluster;
};

TEST_F(PgPoolTest, CarriesBytesTextAndIntegersUnchanged) {
    CPgConnection connection;
    ASSERT_TRUE(connection.Open(cluster.Uri())) << connection.LastError();
    ASSERT_TRUE(connection.Exec("CREATE TABLE kept (id int8 PRIMARY KEY, name text, blob bytea)"))
        << connection.LastError();
    const std::string bytes("a\0b\xff\"';--", 10);
    const std::string text = "J\xc3\xbcrgen \xe2\x9c\x93 '); DROP TABLE kept; --";
    const int64_t big = -(int64_t{1} << 62) - 7;
    CPgResult inserted = connection.Run("INSERT INTO kept VALUES ($1, $2, $3)",
                                        CPgParams().Int(big).Text(text).Bytes(bytes));
    ASSERT_TRUE(inserted.Ok()) << connection.LastError();
    CPgResult read = connection.Run("SELECT id, name, blob, NULL::int8 FROM kept WHERE id = $1",
                                    CPgParams().Int(big));
    ASSERT_TRUE(read.Ok()) << connection.LastError();
    ASSERT_EQ(read.Rows(), 1);
    EXPECT_EQ(read.Int(0, 0), big);
    EXPECT_EQ(read.Bytes(0, 1), text);
    EXPECT_EQ(read.Bytes(0, 2), bytes);
    EXPECT_TRUE(read.IsNull(0, 3));

    // The same statement again runs prepared; a taken key is told apart.
    CPgResult again = connection.Run("INSERT INTO kept VALUES ($1, $2, $3)",
                                     CPgParams().Int(big).Text("").Bytes(""));
    EXPECT_FALSE(again.Ok());
    EXPECT_EQ(connection.LastFailure(), EPgFailure::kTaken);
    EXPECT_FALSE(connection.Run("SELECT nothing FROM nowhere").Ok());
    EXPECT_EQ(connection.LastFailure(), EPgFailure::kOther);
    EXPECT_TRUE(connection.Usable());
}

TEST_F(PgPoolTest, HoldsNoMoreThanItsSize) {
    CPgPool pool(cluster.Uri(), 2);
    std::string error;
    CPgPool::CLease first = pool.Acquire(kNoWait, error);
    CPgPool::CLease second = pool.Acquire(kNoWait, error);
    ASSERT_TRUE(first && second) << error;
    EXPECT_FALSE(pool.Acquire(kNoWait, error));
    EXPECT_NE(error.find("busy"), std::string::npos) << error;

    // A waiter gets the connection handed back, the same one.
    CPgConnection* handedBack = &*first;
    std::thread giver([&first] { CPgPool::CLease ending = std::move(first); });
    CPgPool::CLease third = pool.Acquire(kLongWait, error);
    giver.join();
    ASSERT_TRUE(third) << error;
    EXPECT_EQ(&*third, handedBack);
    EXPECT_TRUE(third->Run("SELECT 1::int8").Ok()) << third->LastError();
}

TEST_F(PgPoolTest, ReconnectsByItselfAfterTheDatabaseRestarts) {
    CPgPool pool(cluster.Uri(), 2);
    std::string error;
    {
        CPgPool::CLease lease = pool.Acquire(kNoWait, error);
        ASSERT_TRUE(lease) << error;
        ASSERT_TRUE(lease->Exec("CREATE TABLE kept (value int8)"));
        ASSERT_TRUE(cluster.Stop());
        // The kept connection is lost: the failure says to try later, and
        // the pool drops the connection when it comes back.
        EXPECT_FALSE(lease->Run("INSERT INTO kept VALUES (1)").Ok());
        EXPECT_EQ(lease->LastFailure(), EPgFailure::kUnavailable) << lease->LastError();
    }
    // With the database gone, no connection and no hang.
    EXPECT_FALSE(pool.Acquire(kLongWait, error));
    EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;

    ASSERT_TRUE(cluster.Start()) << cluster.Error();
    CPgPool::CLease lease = pool.Acquire(kLongWait, error);
    ASSERT_TRUE(lease) << error;
    EXPECT_TRUE(lease->Run("INSERT INTO kept VALUES (1)").Ok()) << lease->LastError();
    // Both places are free again: nothing was counted twice.
    CPgPool::CLease other = pool.Acquire(kNoWait, error);
    EXPECT_TRUE(other) << error;
}

}  // namespace
