// The test's own PostgreSQL server: reached with the URI and the pgpass
// file alone, refusing a client without the password, and keeping its data
// over a stop and a start.
#include "tests/support/postgres_cluster.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>

namespace {

using CConnection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// The URI must already hold a query part, since the pass file is appended with '&'. A failed
// attempt also yields a connection object, which carries the status and the error text and still
// needs PQfinish, so callers check PQstatus.
CConnection Connect(const std::string& uri, const std::string& passFile) {
    const std::string conninfo = uri + "&passfile=" + passFile;
    return CConnection(PQconnectdb(conninfo.c_str()), &PQfinish);
}

// The first value of `sql`'s answer, or "error: ..." .
std::string Query(PGconn* connection, const std::string& sql) {
    // Freed on each return path; the text from PQgetvalue belongs to the result and is copied into
    // the returned string before that.
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection, sql.c_str()), &PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK) {
        return "";
    }
    // A SELECT without rows ends here too, and its error text may then be empty.
    if (status != PGRES_TUPLES_OK || PQntuples(result.get()) < 1) {
        return std::string("error: ") + PQerrorMessage(connection);
    }
    return PQgetvalue(result.get(), 0, 0);
}

TEST(PostgresClusterTest, SignsInWithThePassFileOnly) {
    CPostgresCluster cluster;
    ASSERT_TRUE(cluster.Ready()) << cluster.Error();
    CConnection connection = Connect(cluster.Uri(), cluster.PassFile());
    ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
    EXPECT_EQ(Query(connection.get(), "SELECT current_user || ' ' || current_database()"),
              "gloamtest gloamtest");
    // The search starts behind the scheme, at position 13, so the scheme's own colon does not
    // count; a colon anywhere later, even one before a port, fails the check.
    EXPECT_EQ(cluster.Uri().find(':', std::string("postgresql://").size()), std::string::npos)
        << "the URI names no password";

    CConnection without = Connect(cluster.Uri(), "/dev/null");
    EXPECT_NE(PQstatus(without.get()), CONNECTION_OK);
    // Looking for the word tells a refused sign-in from a server that cannot be reached.
    EXPECT_NE(std::string(PQerrorMessage(without.get())).find("password"), std::string::npos)
        << PQerrorMessage(without.get());
}

TEST(PostgresClusterTest, KeepsItsDataOverAStopAndAStart) {
    CPostgresCluster cluster;
    ASSERT_TRUE(cluster.Ready()) << cluster.Error();
    {
        CConnection connection = Connect(cluster.Uri(), cluster.PassFile());
        ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
        ASSERT_EQ(Query(connection.get(), "CREATE TABLE kept (value TEXT)"), "");
        ASSERT_EQ(Query(connection.get(), "INSERT INTO kept VALUES ('before the stop')"), "");
        ASSERT_TRUE(cluster.Stop());
        // The open connection sees the outage.
        EXPECT_NE(Query(connection.get(), "SELECT 1").substr(0, 6), "1");
    }
    // The temporary connection lives to the end of the full expression, so PQstatus reads it
    // before PQfinish runs.
    EXPECT_NE(PQstatus(Connect(cluster.Uri(), cluster.PassFile()).get()), CONNECTION_OK);
    ASSERT_TRUE(cluster.Start()) << cluster.Error();
    CConnection connection = Connect(cluster.Uri(), cluster.PassFile());
    ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
    EXPECT_EQ(Query(connection.get(), "SELECT value FROM kept"), "before the stop");
}

}  // namespace
