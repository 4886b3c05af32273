// The server's SQLite store: applications (key and signing secret), accounts
// (salted password hashes), the statistics reports (CReportStore, on the
// same connection) and where accounts signed in (keyed hashes only). Every statement is prepared
// with bound parameters, once per connection. One connection, guarded by a mutex, serves all
// request threads' writes and small reads; the studio's summary is read on a read-only
// connection of its own, so that a page view never holds up a report.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "apiserver/reports/what_if.h"
#include "apiserver/signin/password_hash.h"
#include "apiserver/store/group_commit.h"
#include "apiserver/store/machine_pages.h"
#include "apiserver/store/machine_store.h"
#include "apiserver/store/report_store.h"
#include "apiserver/store/sqlite_reader.h"
#include "apiserver/store/sqlite_statement_cache.h"
#include "apiserver/store/unjudged_reports.h"
#include "apiserver/store/week_store.h"

struct sqlite3;

class CApiDatabase {
  public:
    // The layout this code reads and writes, kept in SQLite's user_version.
    // A database of an older layout (1 to 5) is upgraded when it is opened;
    // the reports of layout 1 are judged afterwards (JudgeStoredBatch).
    static constexpr int kSchemaVersion = 6;

    CApiDatabase() = default;
    ~CApiDatabase();
    CApiDatabase(const CApiDatabase&) = delete;
    CApiDatabase& operator=(const CApiDatabase&) = delete;

    // Creates the file and the tables; an existing database of this layout
    // is kept as it is. Refuses a file that holds anything else.
    bool Create(const std::string& path);
    // Opens a database made by Create; refuses a missing or foreign file.
    bool Open(const std::string& path);
    // Why the last failed operation failed, for the administrator.
    std::string LastError() const;

    // False (with LastError) when the key is already taken.
    bool AddApplication(const std::string& name, const std::string& key, const std::string& secret);
    // False when the key is unknown.
    bool FindApplication(const std::string& key, int64_t& applicationId, std::string& secret);

    // False (with LastError) when the user name is already taken.
    bool AddAccount(const std::string& userName, const CPasswordHash& password);
    // False when there is no such account.
    bool FindAccount(const std::string& userName, int64_t& accountId, CPasswordHash& password);

    // The administrator's password for the studio page; false when none is set.
    bool SetAdminPassword(const CPasswordHash& password);
    bool FindAdminPassword(CPasswordHash& password);

    // The key of the sign-in places, drawn when the layout was made.
    bool ReadSignInPlaceKey(std::string& key);
    // True when `place` (a keyed hash) was remembered at `since` or later.
    bool FindSignInPlace(const std::string& place, int64_t since);
    // Remembers `place` at `at` and forgets every place last seen before
    // `forgetBefore`.
    bool RememberSignInPlace(const std::string& place, int64_t at, int64_t forgetBefore);

    // Stores the reports, their results and the running counts in one
    // transaction, shared with other threads' reports that arrive meanwhile
    // (CGroupCommit), and sets each report's id.
    bool StoreReports(std::vector<CNewReport>& reports);
    bool ListReports(std::vector<CStoredReport>& out);
    // One report with its document, on the reader connection; `found` is
    // false when there is none.
    bool ReadReport(int64_t reportId, CStoredReport& out, bool& found);
    // The summary with the `top` most common of each list and the `recent`
    // newest reports, read on the reader connection in one read transaction;
    // `whileReading`, when given, runs inside it once all is read (tests
    // store reports meanwhile).
    bool ReadSummary(size_t top, size_t recent, CReportSummary& out,
                     const std::function<void()>& whileReading = nullptr);

    // Judges up to `batch` of the reports an upgraded database kept without
    // results, in one short transaction; `progress` then says how many are
    // left (0: all are judged).
    bool JudgeStoredBatch(size_t batch, SJudgingProgress& progress);
    bool ReadJudgingProgress(SJudgingProgress& progress);
    // The machines' summary with the `top` most common of each list; the
    // `filter` narrows the machines (the reports beside are all of them),
    // the what-if's and the weeks' too.
    bool ReadMachineSummary(size_t top, SMachineSummary& out,
                            const SSignatureFilter& filter = SSignatureFilter());
    // Up to `limit` machines after `after` that `filter` lets through, on
    // the reader connection, in a read of its own (machine_pages.h).
    bool ReadMachinePage(const SSignatureFilter& filter, const SMachineKey& after, size_t limit,
                         std::vector<SMachineRow>& out);
    // The what-if over every machine's signature, with the `top` most common
    // renderers and versions lost; the signatures are decided once each, as
    // an answer first meets them.
    bool AnswerWhatIf(const SWhatIfRules& rules, size_t top, SWhatIfAnswer& out,
                      const SSignatureFilter& filter = SSignatureFilter());
    // The weeks that overlap the days `fromDay` to `toDay` (iso_week.h).
    bool ReadTrend(int64_t fromDay, int64_t toDay, STrend& out,
                   const SSignatureFilter& filter = SSignatureFilter());

  private:
    bool CreateLayout(const std::string& path);
    bool OpenLayout(const std::string& path);
    bool OpenReader(const std::string& path);
    bool OpenFile(const std::string& path, int flags);
    bool Exec(const char* sql);
    bool ReadSchemaVersion(int& version);
    bool WriteSchemaVersion();
    // Upgrades from layout `version` to this one in one short transaction;
    // reports without results are only queued for judging.
    bool Upgrade(const std::string& path, int version);
    // The tables of the sign-in places and their fresh key.
    bool AddSignInPlaces();
    // Runs `operation` on the report store under the lock; its failure
    // becomes LastError.
    template <class Operation>
    bool OnReports(Operation operation);
    // Runs `read(statements, error)` in one read transaction on the reader
    // connection, never under the writer's lock; when it fails, its error
    // (or `what`) becomes LastError.
    template <class Read>
    bool OnReader(const char* what, Read read);
    // Runs `operation` on the machines, read on the reader connection.
    template <class Operation>
    bool OnMachines(Operation operation);
    bool Fail(const std::string& what);

    sqlite3* db = nullptr;
    // The connection's prepared statements, used under `mutex` like `db`.
    CStatementCache statements;
    mutable std::mutex mutex;
    std::string lastError;
    CSqliteReader reader;
    // At most this many reports share a transaction.
    static constexpr size_t kReportsPerCommit = 64;
    CGroupCommit reportCommits{kReportsPerCommit};
    // The what-if's signatures, decided once each; one answer at a time.
    std::mutex whatIfMutex;
    CWhatIfIndex whatIfIndex;
};
