// The server's store on PostgreSQL, shared by several server instances:
// the same applications, accounts, administrator's password, sign-in places,
// reports, results and running counts as the SQLite store, each change in
// one transaction, so that instances side by side never see half of one and
// the counts always equal a recount. Each call borrows a connection of the
// instance's pool.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "apiserver/signin/password_hash.h"
#include "apiserver/store/pg_pool.h"
#include "apiserver/store/report_store.h"

// Whether `database` names a PostgreSQL database (a libpq URI) rather
// than an SQLite file.
bool IsPostgresUri(const std::string& database);

class CPgDatabase {
  public:
    // The layout this code reads and writes, kept in server_settings.
    static constexpr int kSchemaVersion = 1;

    explicit CPgDatabase(size_t poolSize = kDefaultPgPoolSize) : poolSize(poolSize) {}
    CPgDatabase(const CPgDatabase&) = delete;
    CPgDatabase& operator=(const CPgDatabase&) = delete;

    // Makes the tables in the database `uri` names; a database of this
    // layout is kept as it is, one holding other tables is refused. Several
    // instances may run it at once.
    bool Create(const std::string& uri);
    // Opens a database made by Create; refuses one of another layout.
    bool Open(const std::string& uri);
    // Why the last failed operation failed, for the administrator.
    std::string LastError() const;
    // The last failure was PostgreSQL's being out of reach (or every
    // connection busy): the request may be tried again later.
    bool Unavailable() const;

    bool AddApplication(const std::string& name, const std::string& key, const std::string& secret);
    bool FindApplication(const std::string& key, int64_t& applicationId, std::string& secret);
    bool AddAccount(const std::string& userName, const CPasswordHash& password);
    bool FindAccount(const std::string& userName, int64_t& accountId, CPasswordHash& password);
    bool SetAdminPassword(const CPasswordHash& password);
    bool FindAdminPassword(CPasswordHash& password);

    bool ReadSignInPlaceKey(std::string& key);
    bool FindSignInPlace(const std::string& place, int64_t since);
    bool RememberSignInPlace(const std::string& place, int64_t at, int64_t forgetBefore);

    bool StoreReports(std::vector<CNewReport>& reports);
    bool ListReports(std::vector<CStoredReport>& out);
    bool ReadSummary(size_t top, size_t recent, CReportSummary& out);

  private:
    // Borrows a connection and runs `work` on it; a failure (false from
    // `work`, or no connection) becomes LastError.
    template <class Work>
    bool WithConnection(const std::string& what, Work work);
    bool Fail(const std::string& what, const std::string& why, bool unavailable);
    bool ReadTop(CPgConnection& connection, const char* kind, int64_t limit,
                 std::vector<CNamedCount>& out);
    bool ReadReports(CPgConnection& connection, bool newestFirst, int64_t limit, bool withDocuments,
                     std::vector<CStoredReport>& out);

    const size_t poolSize;
    std::unique_ptr<CPgPool> pool;
    mutable std::mutex errorMutex;
    std::string lastError;
    bool unavailable = false;
};
