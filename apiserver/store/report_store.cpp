/*
 * Writes reports together with their results and running counts, and reads them back singly, as a
 * list or as a summary. Store, for new reports, and JudgeStored, for reports already in the table,
 * both end in InsertResults, so a report judged late goes through the same bookkeeping as one
 * judged on arrival. Store opens its own transaction, while JudgeStored relies on the caller's.
 * The full-row reads share one column list that ReadRow decodes, and the summary takes its totals
 * from report_counts through ReadTop.
 */
#include "apiserver/store/report_store.h"

#include <map>

#include "apiserver/store/latest_weeks.h"
#include "apiserver/store/machine_store.h"
#include "apiserver/store/report_counts.h"
#include "apiserver/store/sqlite_statement.h"
#include "apiserver/store/sqlite_transaction.h"
#include "apiserver/store/week_store.h"
#include "webapi/stats_reader.h"

namespace {

// SQLite reads a negative LIMIT as none.
constexpr int64_t kNoLimit = -1;

// A report with its results, in the columns ReadRow reads.
#define GLOAMTEST_REPORT_COLUMNS(document)                                            \
    "SELECT reports.id, accounts.user_name, applications.name, reports.received_at, " \
    "report_results.verdict, report_results.row_outcomes, report_results.renderer, "  \
    "report_results.gl_version, " document                                            \
    " FROM reports JOIN accounts ON accounts.id = reports.account_id "                \
    "JOIN applications ON applications.id = reports.application_id "                  \
    "JOIN report_results ON report_results.report_id = reports.id"
// Both variants yield nine columns in the same order, so ReadRow serves either; the NULL stands in
// for the document and comes back as an empty string. The inner join on report_results leaves out
// a report that has no results row yet.
const char kReportColumnsSql[] = GLOAMTEST_REPORT_COLUMNS("reports.document");
const char kReportColumnsSqlNoDocument[] = GLOAMTEST_REPORT_COLUMNS("NULL");
#undef GLOAMTEST_REPORT_COLUMNS

// The indexes follow the order of GLOAMTEST_REPORT_COLUMNS, so a column added or moved there must
// be changed here too. Needs a statement whose last Step gave SQLITE_ROW.
CStoredReport ReadRow(CStatement& stmt) {
    CStoredReport report;
    report.id = stmt.Int(0);
    report.userName = stmt.Bytes(1);
    report.applicationName = stmt.Bytes(2);
    report.receivedAt = stmt.Int(3);
    report.verdict = stmt.Bytes(4);
    report.rowOutcomes = stmt.Bytes(5);
    report.renderer = stmt.Bytes(6);
    report.glVersion = stmt.Bytes(7);
    report.document = stmt.Bytes(8);
    return report;
}

}  // namespace

// The name breaks ties between equal counts, so a limited list is the same from one read to the
// next while the counts stand still.
const char kTopCountsSql[] =
    "SELECT name, count FROM report_counts WHERE kind = ?1 ORDER BY count DESC, name LIMIT ?2";

// Returns false whatever the error, so that callers can write `return Fail(...)` or `done ||
// Fail(...)`. SQLite's message is that of the connection's latest failed call, so this must run
// before anything else uses the connection; in Store it runs before the transaction's destructor
// issues its ROLLBACK.
bool CReportStore::Fail(const std::string& what) {
    lastError = what;
    if (db) {
        lastError += ": ";
        lastError += sqlite3_errmsg(db);
    }
    return false;
}

// The first report with a name inserts a count of 1, and the next one meets the conflict and makes
// it 2. The name is bound as a blob, and SQLite never treats a blob and a text as equal, so
// binding it as text elsewhere would start a second row for the same name.
bool CReportStore::AddToCount(const char* kind, const std::string& name) {
    CStatement stmt(statements,
                    "INSERT INTO report_counts (kind, name, count) VALUES (?1, ?2, 1) "
                    "ON CONFLICT (kind, name) DO UPDATE SET count = count + 1");
    return stmt.Ok() && stmt.BindText(1, kind) && stmt.BindBlob(2, name) &&
           stmt.Step() == SQLITE_DONE;
}

// May return false with part of its rows written and without setting lastError, so it needs a
// surrounding transaction that the caller abandons on failure.
bool CReportStore::InsertResults(const SMachineReport& report, const CReportResults& results) {
    CStatement stmt(statements,
                    "INSERT INTO report_results (report_id, verdict, row_outcomes, renderer, "
                    "gl_version) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!stmt.Ok() || !stmt.BindInt(1, report.reportId) || !stmt.BindText(2, results.verdict) ||
        !stmt.BindText(3, results.rowOutcomes) || !stmt.BindBlob(4, results.renderer) ||
        !stmt.BindBlob(5, results.glVersion) || stmt.Step() != SQLITE_DONE) {
        return false;
    }
    bool ok = CWeekStore(statements).Arrive(report.reportId, results);
    // An unreadable report gets its results row, its week entry and the counts that CountsOfReport
    // gives it, but touches neither the machines nor the latest weeks.
    if (results.verdict != kUnreadableVerdict) {
        CLatestWeeks latest(statements);
        // The order matters: Before runs while the machine store is still as it was without this
        // report, and After once Arrive has changed it. The short circuit stops at the first
        // failure.
        ok = ok && latest.Before(report.reportId, results.hostName) &&
             CMachineStore(statements).Arrive(report, results) && latest.After();
    }
    // After an earlier failure the loop still runs, but `ok &&` keeps it from writing further
    // counts.
    for (const CCountKey& count : CountsOfReport(results)) {
        ok = ok && AddToCount(count.kind, count.name);
    }
    return ok;
}

// All or nothing: the first failure returns, and the transaction's destructor rolls back the
// reports stored before it. Ids are set as the loop goes, before the commit, so they are valid
// only when this returns true. An empty list commits an empty transaction and succeeds.
bool CReportStore::Store(std::vector<CNewReport>& reports) {
    CTransaction transaction(db);
    if (!transaction.Begun()) {
        return Fail("cannot store the report");
    }
    for (CNewReport& report : reports) {
        CStatement stmt(statements,
                        "INSERT INTO reports (account_id, application_id, received_at, document) "
                        "VALUES (?1, ?2, ?3, ?4)");
        if (!stmt.Ok() || !stmt.BindInt(1, report.accountId) ||
            !stmt.BindInt(2, report.applicationId) || !stmt.BindInt(3, report.receivedAt) ||
            !stmt.BindBlob(4, report.document) || stmt.Step() != SQLITE_DONE) {
            return Fail("cannot store the report");
        }
        // Read before InsertResults, whose own inserts on this connection would replace the last
        // row id.
        report.id = sqlite3_last_insert_rowid(db);
        const SMachineReport stored{report.id, report.accountId, report.receivedAt};
        if (!InsertResults(stored, report.results)) {
            return Fail("cannot store the report's results");
        }
    }
    if (!transaction.Commit()) {
        return Fail("cannot store the report");
    }
    return true;
}

// A document that cannot be parsed is no failure: it gets a results row with the unreadable
// verdict and so counts as judged. The report must not have results yet, or its counts would be
// added a second time.
bool CReportStore::JudgeStored(int64_t reportId, const std::string& document) {
    std::map<std::string, std::string> members;
    CReportResults results;
    if (ReadStatsDocument(document, members)) {
        results = JudgeReport(members);
    } else {
        results.verdict = kUnreadableVerdict;
    }
    // Store has the account and time of arrival at hand; here they are looked up by the report's
    // id.
    CMachineStore machines(statements);
    SMachineReport report;
    if (!machines.FindReport(reportId, report)) {
        return Fail(machines.LastError());
    }
    return InsertResults(report, results);
}

// SQL cannot take a sort direction as a parameter, so it is spliced in from fixed words, while the
// limit is bound. That makes at most four different texts, and so four kept statements. For
// example, (true, 5, false) gives the query without documents, ending in DESC, with 5 bound to the
// limit.
bool CReportStore::ReadReports(bool newestFirst, int64_t limit, bool withDocuments,
                               std::vector<CStoredReport>& out) {
    std::string sql = std::string(withDocuments ? kReportColumnsSql : kReportColumnsSqlNoDocument) +
                      " ORDER BY reports.id " + (newestFirst ? "DESC" : "ASC") + " LIMIT ?1";
    CStatement stmt(statements, sql.c_str());
    if (!stmt.Ok() || !stmt.BindInt(1, limit)) {
        return Fail("cannot read the reports");
    }
    out.clear();
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        out.push_back(ReadRow(stmt));
    }
    // Only SQLITE_DONE means that the rows ran out; after another code `out` may hold just the
    // rows read so far.
    return rc == SQLITE_DONE || Fail("cannot read the reports");
}

// A missing report is a success with `found` false and `out` untouched. `found` means something
// only when this returns true.
bool CReportStore::ReadOne(int64_t reportId, CStoredReport& out, bool& found) {
    static const std::string sql = std::string(kReportColumnsSql) + " WHERE reports.id = ?1";
    CStatement stmt(statements, sql.c_str());
    if (!stmt.Ok() || !stmt.BindInt(1, reportId)) {
        return Fail("cannot read the report");
    }
    int rc = stmt.Step();
    found = rc == SQLITE_ROW;
    if (found) {
        out = ReadRow(stmt);
    }
    return found || rc == SQLITE_DONE || Fail("cannot read the report");
}

// Oldest first, with every document held in memory at once.
bool CReportStore::List(std::vector<CStoredReport>& out) {
    return ReadReports(false, kNoLimit, true, out);
}

// Leaves lastError alone on failure; ReadSummary sets one message for all of its calls.
bool CReportStore::ReadTop(const char* kind, int64_t limit, std::vector<CNamedCount>& out) {
    CStatement stmt(statements, kTopCountsSql);
    if (!stmt.Ok() || !stmt.BindText(1, kind) || !stmt.BindInt(2, limit)) {
        return false;
    }
    out.clear();
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        out.push_back(CNamedCount{stmt.Bytes(0), stmt.Int(1)});
    }
    return rc == SQLITE_DONE;
}

// Runs several queries, which agree with each other only if the caller holds one read transaction
// around them, as CSqliteReader::Run does. `unjudged` stays 0 here.
bool CReportStore::ReadSummary(size_t top, size_t recent, CReportSummary& out) {
    out = CReportSummary();
    // Every count at once is a handful of rows except for the renderers and
    // versions, which ReadTop limits.
    std::vector<CNamedCount> totals;
    std::vector<CNamedCount> failing;
    std::vector<CNamedCount> rows;
    const int64_t limit = static_cast<int64_t>(top);
    if (!ReadTop(kReportsCount, 1, totals) || !ReadTop(kFailingCount, 1, failing) ||
        !ReadTop(kVerdictCount, kNoLimit, out.verdicts) || !ReadTop(kRowCount, kNoLimit, rows) ||
        !ReadTop(kRendererCount, limit, out.renderers) ||
        !ReadTop(kVersionCount, limit, out.glVersions) ||
        !ReadTop(kMissingCount, limit, out.missing)) {
        return Fail("cannot read the report counts");
    }
    // A count's row exists only after its first AddToCount, so an empty result means zero.
    out.reports = totals.empty() ? 0 : totals[0].count;
    out.failing = failing.empty() ? 0 : failing[0].count;
    // The rows come sorted by count, not by feature, which is why all of them are read without a
    // limit and handed over one at a time.
    for (const CNamedCount& row : rows) {
        AddRowCount(row, out.rows);
    }
    return ReadReports(true, static_cast<int64_t>(recent), false, out.recent);
}
