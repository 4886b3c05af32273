// The server's SQLite store: applications (key and signing secret), accounts
// (salted password hashes) and the statistics reports. Every statement is
// prepared with bound parameters. One connection, guarded by a mutex, serves
// all request threads.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "apiserver/reports/report_results.h"
#include "apiserver/signin/password_hash.h"

struct sqlite3;

struct CStoredReport {
    int64_t id = 0;
    std::string userName;
    std::string applicationName;
    int64_t receivedAt = 0;  // server clock, seconds since 1970
    std::string document;    // the bytes exactly as the client sent them
    // What the program would show for it; a verdict of kUnreadableVerdict
    // marks a document kept from before documents were checked.
    std::string verdict;
    std::string rowOutcomes;
    std::string renderer;
    std::string glVersion;
};

constexpr char kUnreadableVerdict[] = "unreadable";

// A report on its way into the store.
struct CNewReport {
    int64_t accountId = 0;
    int64_t applicationId = 0;
    int64_t receivedAt = 0;
    std::string document;
    CReportResults results;
    int64_t id = 0;  // set when stored
};

struct CNamedCount {
    std::string name;
    int64_t count = 0;
};

// The stored reports at a glance, read from the running counts and the
// newest results, never by reading every report.
struct CReportSummary {
    int64_t reports = 0;
    int64_t failing = 0;                     // reports with a failing feature row
    std::vector<CNamedCount> verdicts;       // every verdict seen, most common first
    std::vector<std::vector<int64_t>> rows;  // per feature row: pass, conditional, fail
    std::vector<CNamedCount> renderers;      // most common first
    std::vector<CNamedCount> glVersions;     // most common first
    std::vector<CNamedCount> missing;        // extensions missing among failing reports
    std::vector<CStoredReport> recent;       // newest first, without their documents
};

class CApiDatabase {
  public:
    // The layout this code reads and writes, kept in SQLite's user_version.
    // A database of layout 1 is upgraded when it is opened.
    static constexpr int kSchemaVersion = 2;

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

    // Stores the reports, their results and the running counts in one
    // transaction, and sets each report's id.
    bool StoreReports(std::vector<CNewReport>& reports);
    bool ListReports(std::vector<CStoredReport>& out);
    // The summary with the `top` most common of each list and the `recent`
    // newest reports.
    bool ReadSummary(size_t top, size_t recent, CReportSummary& out);

  private:
    bool OpenFile(const std::string& path, int flags);
    bool Exec(const char* sql);
    bool ReadSchemaVersion(int& version);
    bool WriteSchemaVersion();
    bool Upgrade(const std::string& path);
    // Works out the results of every stored report (inside a transaction).
    bool JudgeStoredReports();
    bool InsertResults(int64_t reportId, const CReportResults& results);
    // Reports with their results, oldest or newest first, at most `limit`
    // (negative: all); the documents only when asked for.
    bool ReadReports(bool newestFirst, int64_t limit, bool withDocuments,
                     std::vector<CStoredReport>& out);
    bool AddToCount(const char* kind, const std::string& name);
    // The `limit` largest counts of a kind (a negative limit: all of them).
    bool ReadTop(const char* kind, int64_t limit, std::vector<CNamedCount>& out);
    bool Fail(const std::string& what);

    sqlite3* db = nullptr;
    mutable std::mutex mutex;
    std::string lastError;
};
