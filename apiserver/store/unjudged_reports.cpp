/*
 * Works through stored reports that have no results yet, from the highest id down, keeping its
 * place in three rows of server_settings. QueueAll writes those rows, each JudgeBatch moves them
 * on in the same transaction as the results it stores through CReportStore, and Forget deletes
 * them at the end. Absent rows therefore mean that there is nothing to judge.
 */
#include "apiserver/store/unjudged_reports.h"

#include "apiserver/store/report_store.h"
#include "apiserver/store/sqlite_statement.h"
#include "apiserver/store/sqlite_transaction.h"

namespace {

// The newest report not yet judged (every older one is not judged either),
// how many are left, and how many there were.
const char kThroughSetting[] = "unjudged_through";
const char kLeftSetting[] = "unjudged_left";
const char kTotalSetting[] = "unjudged_total";

}  // namespace

// A missing setting is a success with `found` false and a value of 0; false is returned only when
// the query fails.
bool CUnjudgedReports::ReadSetting(const char* name, int64_t& value, bool& found) {
    CStatement stmt(statements, "SELECT value FROM server_settings WHERE name = ?1");
    if (!stmt.Ok() || !stmt.BindText(1, name)) {
        return false;
    }
    int rc = stmt.Step();
    found = rc == SQLITE_ROW;
    value = found ? stmt.Int(0) : 0;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool CUnjudgedReports::WriteSetting(const char* name, int64_t value) {
    CStatement stmt(statements,
                    "INSERT INTO server_settings (name, value) VALUES (?1, ?2) "
                    "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    return stmt.Ok() && stmt.BindText(1, name) && stmt.BindInt(2, value) &&
           stmt.Step() == SQLITE_DONE;
}

bool CUnjudgedReports::Forget() {
    CStatement stmt(statements, "DELETE FROM server_settings WHERE name IN (?1, ?2, ?3)");
    return stmt.Ok() && stmt.BindText(1, kThroughSetting) && stmt.BindText(2, kLeftSetting) &&
           stmt.BindText(3, kTotalSetting) && stmt.Step() == SQLITE_DONE;
}

// With no reports it writes nothing, which reads as finished. With ids 1, 2 and 5 it stores a
// place of 5, and 3 as both left and total: the place is an id, not a count.
bool CUnjudgedReports::QueueAll() {
    CStatement stmt(statements, "SELECT count(*), coalesce(max(id), 0) FROM reports");
    if (!stmt.Ok() || stmt.Step() != SQLITE_ROW) {
        return false;
    }
    const int64_t count = stmt.Int(0);
    return count == 0 || (WriteSetting(kThroughSetting, stmt.Int(1)) &&
                          WriteSetting(kLeftSetting, count) && WriteSetting(kTotalSetting, count));
}

// The aggregates fold the two settings into one row, and give one even when neither exists, so
// coalesce turns finished judging into 0 and 0.
bool CUnjudgedReports::Read(SJudgingProgress& out) {
    // One statement, so both are of one moment outside a transaction too.
    CStatement stmt(statements,
                    "SELECT coalesce(max(CASE WHEN name = ?1 THEN value END), 0), "
                    "coalesce(max(CASE WHEN name = ?2 THEN value END), 0) "
                    "FROM server_settings WHERE name IN (?1, ?2)");
    if (!stmt.Ok() || !stmt.BindText(1, kLeftSetting) || !stmt.BindText(2, kTotalSetting) ||
        stmt.Step() != SQLITE_ROW) {
        return false;
    }
    out.left = stmt.Int(0);
    out.total = stmt.Int(1);
    return true;
}

// Suppose the place is 10, 5 are left and the batch is 3, with ids 10, 9 and 7 next. They are
// judged in that order, the place becomes 6 and 2 are left. A failure at any report returns early
// and rolls back the whole batch, place included, so the next call starts at 10 again; `out` is to
// be used only on success.
bool CUnjudgedReports::JudgeBatch(size_t batch, SJudgingProgress& out) {
    // Immediate: another process judging at the same time (an administrator's
    // command beside the server) waits, then reads the place this one left.
    CTransaction transaction(db, true);
    int64_t through = 0;
    bool found = false;
    if (!transaction.Begun() || !Read(out) || !ReadSetting(kThroughSetting, through, found)) {
        return false;
    }
    if (!found) {
        // No place is stored, so nothing is queued, and `out` already holds what Read found.
        return transaction.Commit();
    }
    CStatement stmt(statements,
                    "SELECT id, document FROM reports WHERE id <= ?1 ORDER BY id DESC LIMIT ?2");
    if (!stmt.Ok() || !stmt.BindInt(1, through) || !stmt.BindInt(2, static_cast<int64_t>(batch))) {
        return false;
    }
    CReportStore store(statements);
    size_t judged = 0;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        // The next batch selects ids up to and including the place, so it must lie just below the
        // report judged now.
        through = stmt.Int(0) - 1;
        if (!store.JudgeStored(stmt.Int(0), stmt.Bytes(1))) {
            return false;
        }
        ++judged;
    }
    if (rc != SQLITE_DONE) {
        return false;
    }
    // Fewer than asked for: none are left, whatever the count said.
    out.left = judged < batch ? 0 : out.left - static_cast<int64_t>(judged);
    // Saved before the commit, so that results and place change together. At zero the settings go
    // away, and later calls stop at the missing place; `out.total` still holds the old total for
    // this last answer.
    bool saved = out.left > 0 ? WriteSetting(kThroughSetting, through) &&
                                    WriteSetting(kLeftSetting, out.left)
                              : Forget();
    return saved && transaction.Commit();
}
