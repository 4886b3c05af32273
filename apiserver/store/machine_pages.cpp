/*
 * Builds a page from one query: the key of the last row handed out goes in as a lower bound, the
 * filter's days become a span of seconds, and the joined rows are copied into the caller's vector.
 * No position is kept between calls, so the caller passes the last key it received to go on.
 */
#include "apiserver/store/machine_pages.h"

#include "apiserver/reports/iso_week.h"
#include "apiserver/store/sqlite_statement.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kDaysPerWeek = 7;

}  // namespace

bool CMachinePages::Read(const SSignatureFilter& filter, const SMachineKey& after, size_t limit,
                         std::vector<SMachineRow>& out) {
    out.clear();
    // The row value walks the machines' primary key from `after`.
    static const std::string sql =
        std::string(
            "SELECT machines.account_id, machines.host_name, machines.received_at, "
            "platform, vendor, renderer, gl_version, verdict, row_outcomes "
            "FROM machines JOIN signatures ON signatures.id = machines.signature_id "
            "WHERE (machines.account_id, machines.host_name) > (?3, ?4) "
            "AND machines.received_at BETWEEN ?5 AND ?6 AND ") +
        kSignatureFilterSql + " ORDER BY machines.account_id, machines.host_name LIMIT ?7";
    // Without days the bounds span the whole int64 range and shut out no row, so one statement
    // serves both cases.
    int64_t from = std::numeric_limits<int64_t>::min();
    int64_t to = std::numeric_limits<int64_t>::max();
    if (filter.Dated()) {
        from = WeekStart(filter.fromDay) * kSecondsPerDay;
        // BETWEEN includes both ends, so this is the last second of the week: if WeekStart gives
        // day 100, `to` is 107 * 86400 - 1 = 9244799.
        to = (WeekStart(filter.toDay) + kDaysPerWeek) * kSecondsPerDay - 1;
    }
    CStatement stmt(statements, sql.c_str());
    if (!stmt.Ok() || !stmt.BindBlob(1, filter.platform) || !stmt.BindBlob(2, filter.vendor) ||
        !stmt.BindInt(3, after.accountId) || !stmt.BindBlob(4, after.hostName) ||
        !stmt.BindInt(5, from) || !stmt.BindInt(6, to) ||
        !stmt.BindInt(7, static_cast<int64_t>(limit))) {
        return false;
    }
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        SMachineRow row;
        row.key.accountId = stmt.Int(0);
        row.key.hostName = stmt.Bytes(1);
        row.receivedAt = stmt.Int(2);
        row.platform = stmt.Bytes(3);
        row.vendor = stmt.Bytes(4);
        row.renderer = stmt.Bytes(5);
        row.glVersion = stmt.Bytes(6);
        row.verdict = stmt.Bytes(7);
        row.rowOutcomes = stmt.Bytes(8);
        out.push_back(std::move(row));
    }
    // After a failed step `out` may already hold rows, so use it only when this returns true.
    return rc == SQLITE_DONE;
}
