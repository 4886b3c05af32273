// A PostgreSQL server of the test's own, from Debian's packages: a cluster
// made by initdb in a new folder, run by an unprivileged user (PostgreSQL
// refuses root), listening only on a Unix socket in that folder, with one
// role and database, "gloamtest", whose password is kept in a pgpass file as
// a libpq client expects. Stopped and its folder removed at the end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class CPostgresCluster {
  public:
    // Makes the cluster and starts its server; see Ready().
    CPostgresCluster();
    ~CPostgresCluster();
    CPostgresCluster(const CPostgresCluster&) = delete;
    CPostgresCluster& operator=(const CPostgresCluster&) = delete;

    // False, with the reason and the server's log in Error(), when the
    // cluster could not be made or its server did not start.
    bool Ready() const { return error.empty(); }
    const std::string& Error() const { return error; }

    // The libpq connection URI of the database; it names no password.
    std::string Uri() const;
    // The pgpass file holding the role's password (PGPASSFILE).
    std::string PassFile() const { return folder + "/pgpass"; }

    // Stops the server (a fast shutdown: clients are disconnected) and
    // starts it again on the same socket, for tests of an outage.
    bool Stop();
    bool Start();
    bool Running() const { return server > 0; }

  private:
    bool Make();
    // Runs one of PostgreSQL's programs as the cluster's user to its end.
    bool RunTool(const std::string& program, const std::vector<std::string>& arguments);
    void Fail(const std::string& what);
    std::string Log() const;

    std::string folder;
    std::string binaries;
    std::string password;
    int userId = -1;
    int groupId = -1;
    pid_t server = -1;
    std::string error;
};
