// The reports, their results and the running counts that the studio's
// summary reads, so that the summary never reads every report. Works on a
// connection of CApiDatabase (the writer, or the reader for the summary),
// which holds that connection's lock around every use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apiserver/reports/report_results.h"
#include "apiserver/store/machine_store.h"
#include "apiserver/store/sqlite_statement_cache.h"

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

// Kinds of running count (report_counts.kind); a count's name says which
// verdict, row outcome, renderer, version or extension it counts.
constexpr char kReportsCount[] = "reports";
constexpr char kFailingCount[] = "failing";
constexpr char kVerdictCount[] = "verdict";
constexpr char kRowCount[] = "row";
constexpr char kRendererCount[] = "renderer";
constexpr char kVersionCount[] = "version";
constexpr char kMissingCount[] = "missing";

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
    // Reports of an older layout not yet judged, counted in none of the above.
    int64_t unjudged = 0;
};

// The query of the `?2` largest counts of kind `?1`, most common first; an
// index answers it without reading every name of the kind.
extern const char kTopCountsSql[];

class CReportStore {
  public:
    // `statements` are those of the database's connection, which has none
    // before it is opened, when every operation fails.
    explicit CReportStore(CStatementCache& statements)
        : statements(statements), db(statements.Connection()) {}

    // Stores the reports, their results and the running counts in one
    // transaction, and sets each report's id.
    bool Store(std::vector<CNewReport>& reports);
    bool List(std::vector<CStoredReport>& out);
    // The report `reportId` with its document and results; `found` is false
    // when there is none (or it is not judged yet).
    bool ReadOne(int64_t reportId, CStoredReport& out, bool& found);
    // The summary with the `top` most common of each list and the `recent`
    // newest reports.
    bool ReadSummary(size_t top, size_t recent, CReportSummary& out);
    // Works out and keeps the results of a report stored without them,
    // inside the caller's transaction, with the bookkeeping of an arrival.
    bool JudgeStored(int64_t reportId, const std::string& document);

    // Why the last failed operation failed.
    const std::string& LastError() const { return lastError; }

  private:
    bool InsertResults(const SMachineReport& report, const CReportResults& results);
    // Reports with their results, oldest or newest first, at most `limit`
    // (negative: all); the documents only when asked for.
    bool ReadReports(bool newestFirst, int64_t limit, bool withDocuments,
                     std::vector<CStoredReport>& out);
    bool AddToCount(const char* kind, const std::string& name);
    // The `limit` largest counts of a kind (a negative limit: all of them).
    bool ReadTop(const char* kind, int64_t limit, std::vector<CNamedCount>& out);
    bool Fail(const std::string& what);

    CStatementCache& statements;
    sqlite3* const db;
    std::string lastError;
};
