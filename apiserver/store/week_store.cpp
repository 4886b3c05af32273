/*
 * Keeps weekly totals of reports and machines in SQLite and reads them back as a trend. A new
 * report first raises its week's report count; the row held for its machine in that week then
 * decides whether the machine is added, moved to another platform, vendor and verdict, or left as
 * it was. The changes to the counts go through one upsert that takes differences, so a move is a
 * minus one and a plus one. A report touches both tables in several statements, which is why the
 * caller must hold a transaction and roll it back on failure. Reading folds the rows of a week
 * into one entry.
 */
#include "apiserver/store/week_store.h"

#include "apiserver/reports/iso_week.h"
#include "apiserver/store/report_store.h"
#include "apiserver/store/sqlite_statement.h"
#include "webapi/stats_reader.h"

namespace {

// week_counts holds a few rows a week (by platform, vendor and verdict) and
// is all the chart reads; week_machines only tells whether a machine has
// reported in a week yet, and where it counts there.
const char kWeeksSchema[] =
    "CREATE TABLE week_counts ("
    "  week INTEGER NOT NULL,"
    "  platform BLOB NOT NULL,"
    "  vendor BLOB NOT NULL,"
    "  verdict TEXT NOT NULL,"
    "  machines INTEGER NOT NULL,"
    "  reports INTEGER NOT NULL,"
    "  PRIMARY KEY (week, platform, vendor, verdict)) WITHOUT ROWID;"
    "CREATE TABLE week_machines ("
    "  week INTEGER NOT NULL,"
    "  account_id INTEGER NOT NULL REFERENCES accounts(id),"
    "  host_name BLOB NOT NULL,"
    "  report_id INTEGER NOT NULL REFERENCES reports(id),"
    "  platform BLOB NOT NULL,"
    "  vendor BLOB NOT NULL,"
    "  verdict TEXT NOT NULL,"
    "  PRIMARY KEY (week, account_id, host_name)) WITHOUT ROWID;";

}  // namespace

const char* CWeekStore::Schema() {
    return kWeeksSchema;
}

// Returns false so that callers can end with `return Fail(...)` or `ok || Fail(...)`. SQLite keeps
// the message of the connection's latest call, so call this before anything else runs on the
// connection.
bool CWeekStore::Fail(const std::string& what) {
    lastError = what;
    if (db) {
        lastError += ": ";
        lastError += sqlite3_errmsg(db);
    }
    return false;
}

// `machines` and `reports` are differences, not totals: (0, 1) counts a report, (-1, 0) takes a
// machine away. The first call for a key inserts the differences as the row's start. SQLite never
// finds a BLOB equal to a TEXT, so the key columns must be bound with the same types in each call,
// or a second row would appear for the same key.
bool CWeekStore::AddToWeek(int64_t monday, const SWeekKey& key, int64_t machines, int64_t reports) {
    CStatement stmt(statements,
                    "INSERT INTO week_counts (week, platform, vendor, verdict, machines, reports) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
                    "ON CONFLICT (week, platform, vendor, verdict) DO UPDATE SET "
                    "machines = machines + excluded.machines, "
                    "reports = reports + excluded.reports");
    return stmt.Ok() && stmt.BindInt(1, monday) && stmt.BindBlob(2, key.platform) &&
           stmt.BindBlob(3, key.vendor) && stmt.BindText(4, key.verdict) &&
           stmt.BindInt(5, machines) && stmt.BindInt(6, reports) && stmt.Step() == SQLITE_DONE;
}

// Example: a machine reports twice in a week, with verdict A and then B, on the same platform and
// vendor. The first call leaves A with 1 machine and 1 report; the second leaves A with 0 machines
// and 1 report, and B with 1 and 1.
bool CWeekStore::Arrive(int64_t reportId, const CReportResults& results) {
    int64_t accountId = 0;
    int64_t monday = 0;
    {
        // The week comes from the stored received_at and not from the clock, so that ArriveStored
        // puts old reports into the weeks they came in.
        CStatement report(statements, "SELECT account_id, received_at FROM reports WHERE id = ?1");
        if (!report.Ok() || !report.BindInt(1, reportId) || report.Step() != SQLITE_ROW) {
            return Fail("cannot find the report of a week");
        }
        accountId = report.Int(0);
        monday = WeekStart(DayOf(report.Int(1)));
    }
    const SWeekKey key{results.platform, results.vendor, results.verdict};
    // Counted before the early returns below, so that unreadable and late reports are in the
    // week's total too.
    if (!AddToWeek(monday, key, 0, 1)) {
        return Fail("cannot count the week's report");
    }
    if (results.verdict == kUnreadableVerdict) {
        return true;
    }
    bool known = false;
    int64_t latestReport = 0;
    SWeekKey was;
    {
        CStatement find(statements,
                        "SELECT report_id, platform, vendor, verdict FROM week_machines "
                        "WHERE week = ?1 AND account_id = ?2 AND host_name = ?3");
        if (!find.Ok() || !find.BindInt(1, monday) || !find.BindInt(2, accountId) ||
            !find.BindBlob(3, results.hostName)) {
            return Fail("cannot find the week's machine");
        }
        int rc = find.Step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            return Fail("cannot find the week's machine");
        }
        // No row is a normal outcome here: the machine has not counted in this week yet.
        known = rc == SQLITE_ROW;
        latestReport = known ? find.Int(0) : 0;
        if (known) {
            was = SWeekKey{find.Bytes(1), find.Bytes(2), find.Bytes(3)};
        }
    }
    // Ids decide which report is newer: with 12 kept for the machine, report 9 stops here and the
    // verdict of 12 stands.
    if (known && latestReport > reportId) {
        return true;
    }
    // Both statements number their parameters alike, ?1 to ?3 for the key and ?4 to ?7 for the
    // values, so one chain of binds serves either. Keep the numbers in step when changing one.
    CStatement keep(statements, known ? "UPDATE week_machines SET report_id = ?4, platform = ?5, "
                                        "vendor = ?6, verdict = ?7 "
                                        "WHERE week = ?1 AND account_id = ?2 AND host_name = ?3"
                                      : "INSERT INTO week_machines (week, account_id, host_name, "
                                        "report_id, platform, vendor, verdict) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    if (!keep.Ok() || !keep.BindInt(1, monday) || !keep.BindInt(2, accountId) ||
        !keep.BindBlob(3, results.hostName) || !keep.BindInt(4, reportId) ||
        !keep.BindBlob(5, key.platform) || !keep.BindBlob(6, key.vendor) ||
        !keep.BindText(7, key.verdict) || keep.Step() != SQLITE_DONE) {
        return Fail("cannot keep the week's machine");
    }
    // The machine already counts under this key; only its report_id had to move on.
    if (known && was == key) {
        return true;
    }
    // A known machine leaves its old key before it joins the new one, so the week's sum of
    // machines stays the same. If the second step fails, the first has already been done and needs
    // the caller's rollback.
    bool counted = (!known || AddToWeek(monday, was, -1, 0)) && AddToWeek(monday, key, 1, 0);
    return counted || Fail("cannot count the week's machine");
}

// Judges each document afresh instead of copying the stored results; of those, only an unreadable
// verdict is taken over. The inner join skips reports without results. Arrive writes to the week
// tables while this SELECT is still open, which works because the SELECT reads neither of them.
bool CWeekStore::ArriveStored() {
    CStatement stmt(statements,
                    "SELECT reports.id, reports.document, report_results.verdict FROM reports "
                    "JOIN report_results ON report_results.report_id = reports.id "
                    "ORDER BY reports.id");
    if (!stmt.Ok()) {
        return Fail("cannot read the stored reports");
    }
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        std::map<std::string, std::string> members;
        CReportResults results;
        if (stmt.Bytes(2) != kUnreadableVerdict && ReadStatsDocument(stmt.Bytes(1), members)) {
            results = JudgeReport(members);
        } else {
            // Only the verdict is set, so such a report counts under the platform and vendor that
            // a new CReportResults starts with.
            results.verdict = kUnreadableVerdict;
        }
        if (!Arrive(stmt.Int(0), results)) {
            return false;
        }
    }
    return rc == SQLITE_DONE || Fail("cannot read the stored reports");
}

bool CWeekStore::ReadTrend(int64_t fromDay, int64_t toDay, const SSignatureFilter& filter,
                           STrend& out) {
    out = STrend();
    // Built once, on the first call. The filter's SQL uses ?1 and ?2, so the range of weeks starts
    // at ?3.
    static const std::string sql = std::string(
                                       "SELECT week, verdict, machines, reports FROM week_counts "
                                       "WHERE week BETWEEN ?3 AND ?4 AND ") +
                                   kSignatureFilterSql + " ORDER BY week";
    CStatement stmt(statements, sql.c_str());
    // Only the lower end is moved back to its week's start; a week overlaps the range at the upper
    // end once its Monday is not after `toDay`. If day 100 is a Monday, days 102 to 107 become
    // BETWEEN 100 AND 107 and give the weeks 100 and 107.
    if (!stmt.Ok() || !stmt.BindBlob(1, filter.platform) || !stmt.BindBlob(2, filter.vendor) ||
        !stmt.BindInt(3, WeekStart(fromDay)) || !stmt.BindInt(4, toDay)) {
        return Fail("cannot read the weeks");
    }
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        // A new entry starts when the week changes, which relies on ORDER BY week; unsorted rows
        // would split a week into several entries.
        if (out.weeks.empty() || out.weeks.back().monday != stmt.Int(0)) {
            out.weeks.emplace_back();
            out.weeks.back().monday = stmt.Int(0);
        }
        SWeekTrend& week = out.weeks.back();
        const int64_t machines = stmt.Int(2);
        week.machines += machines;
        week.reports += stmt.Int(3);
        // Rows with 0 machines remain after a move or come from unreadable reports; they add their
        // reports but must not put an empty verdict on the chart.
        if (machines > 0) {
            week.verdicts[stmt.Bytes(1)] += machines;
        }
    }
    return rc == SQLITE_DONE || Fail("cannot read the weeks");
}
