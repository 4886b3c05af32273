/*
 * Keeps a count of machines for each pair of week and signature, so that a range of weeks is
 * summed without scanning the machines. Before notes where a machine's row stands, and After,
 * called on the same object once that row has changed, moves one machine between counts.
 * CountStored builds the counts from the machines table instead; it adds to what is there, so it
 * needs an empty table.
 */
#include "apiserver/store/latest_weeks.h"

#include <map>
#include <utility>

#include "apiserver/reports/iso_week.h"
#include "apiserver/store/sqlite_statement.h"

namespace {

const char kLatestWeeksSchema[] =
    "CREATE TABLE latest_weeks ("
    "  week INTEGER NOT NULL,"
    "  signature_id INTEGER NOT NULL REFERENCES signatures(id),"
    "  machines INTEGER NOT NULL,"
    "  PRIMARY KEY (week, signature_id)) WITHOUT ROWID;";

}  // namespace

const char* CLatestWeeks::Schema() {
    return kLatestWeeksSchema;
}

bool CLatestWeeks::Find(SPlace& place) {
    CStatement stmt(statements,
                    "SELECT received_at, signature_id FROM machines "
                    "WHERE account_id = ?1 AND host_name = ?2");
    if (!stmt.Ok() || !stmt.BindInt(1, accountId) || !stmt.BindBlob(2, hostName)) {
        return false;
    }
    const int rc = stmt.Step();
    // A machine without a row is a valid answer, not a failure: `known` stays false and the call
    // succeeds.
    place.known = rc == SQLITE_ROW;
    if (place.known) {
        place.week = WeekStart(DayOf(stmt.Int(0)));
        place.signatureId = stmt.Int(1);
    }
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// `machines` may be negative. A count that falls to zero keeps its row, which Read skips.
bool CLatestWeeks::Add(const SPlace& place, int64_t machines) {
    CStatement stmt(statements,
                    "INSERT INTO latest_weeks (week, signature_id, machines) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT (week, signature_id) DO UPDATE SET "
                    "machines = machines + excluded.machines");
    return stmt.Ok() && stmt.BindInt(1, place.week) && stmt.BindInt(2, place.signatureId) &&
           stmt.BindInt(3, machines) && stmt.Step() == SQLITE_DONE;
}

// The account comes from the report's row, so the report must already be stored.
bool CLatestWeeks::Before(int64_t reportId, const std::string& host) {
    CStatement report(statements, "SELECT account_id FROM reports WHERE id = ?1");
    if (!report.Ok() || !report.BindInt(1, reportId) || report.Step() != SQLITE_ROW) {
        return false;
    }
    accountId = report.Int(0);
    hostName = host;
    return Find(before);
}

bool CLatestWeeks::After() {
    SPlace after;
    if (!Find(after) || !after.known) {
        return false;
    }
    if (before.known && before.week == after.week && before.signatureId == after.signatureId) {
        return true;
    }
    // A machine going from week 100, signature 3 to week 107, signature 5 takes one from the first
    // pair and gives one to the second; a new machine only adds.
    return (!before.known || Add(before, -1)) && Add(after, 1);
}

bool CLatestWeeks::CountStored() {
    std::map<std::pair<int64_t, int64_t>, int64_t> counts;
    {
        CStatement stmt(statements, "SELECT received_at, signature_id FROM machines");
        if (!stmt.Ok()) {
            return false;
        }
        int rc;
        while ((rc = stmt.Step()) == SQLITE_ROW) {
            ++counts[{WeekStart(DayOf(stmt.Int(0))), stmt.Int(1)}];
        }
        if (rc != SQLITE_DONE) {
            return false;
        }
    }
    for (const auto& [key, machines] : counts) {
        SPlace place;
        place.week = key.first;
        place.signatureId = key.second;
        if (!Add(place, machines)) {
            return false;
        }
    }
    return true;
}

bool CLatestWeeks::Read(int64_t fromDay, int64_t toDay, CSignatureMachines& out) {
    out.clear();
    CStatement stmt(statements,
                    "SELECT signature_id, machines FROM latest_weeks "
                    "WHERE week BETWEEN ?1 AND ?2 AND machines > 0");
    // Rounding `fromDay` down includes the week it falls in. With weeks starting on days 100 and
    // 107, asking for 103 to 107 reads both.
    if (!stmt.Ok() || !stmt.BindInt(1, WeekStart(fromDay)) || !stmt.BindInt(2, toDay)) {
        return false;
    }
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        // A signature has a row per week, so 2 and 3 machines in two weeks give 5.
        out[stmt.Int(0)] += stmt.Int(1);
    }
    return rc == SQLITE_DONE;
}
