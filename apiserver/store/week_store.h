// The weekly trends, kept up to date as each report arrives like the running
// counts, so that the studio's chart never reads the reports. Weeks are ISO
// weeks in UTC (apiserver/reports/iso_week.h) of a report's received time.
// A week counts every report received in it, and every machine (account
// and host name, as in machine_store.h) that reported in it, once, at its
// latest report of that week: a machine counts in each week it reported,
// with that week's verdict. Works on the connection it is given.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "apiserver/reports/report_results.h"
#include "apiserver/reports/signature_filter.h"
#include "apiserver/store/sqlite_statement_cache.h"

struct SWeekTrend {
    int64_t monday = 0;  // the day that starts the week (iso_week.h)
    int64_t reports = 0;
    int64_t machines = 0;
    std::map<std::string, int64_t> verdicts;  // machines by verdict
};

struct STrend {
    std::vector<SWeekTrend> weeks;  // oldest first; only weeks with reports
};

class CWeekStore {
  public:
    explicit CWeekStore(CStatementCache& statements)
        : statements(statements), db(statements.Connection()) {}

    // The tables, for a new database or an upgrade.
    static const char* Schema();

    // Counts the stored report `reportId` in its week, inside the caller's
    // transaction: a report of kUnreadableVerdict counts as a report alone.
    // An older report than the machine's latest of the week changes only
    // the week's reports, so reports may arrive in any order.
    bool Arrive(int64_t reportId, const CReportResults& results);
    // Arrive for every stored report with results, oldest first (the
    // upgrade to the layout with weeks).
    bool ArriveStored();

    // The weeks that overlap the days `fromDay` to `toDay`, both included,
    // of the reports and machines `filter` lets through.
    bool ReadTrend(int64_t fromDay, int64_t toDay, const SSignatureFilter& filter, STrend& out);

    const std::string& LastError() const { return lastError; }

  private:
    // Where a week counts a report or machine.
    struct SWeekKey {
        std::string platform;
        std::string vendor;
        std::string verdict;
        bool operator==(const SWeekKey& other) const {
            return platform == other.platform && vendor == other.vendor && verdict == other.verdict;
        }
    };

    bool AddToWeek(int64_t monday, const SWeekKey& key, int64_t machines, int64_t reports);
    bool Fail(const std::string& what);

    CStatementCache& statements;
    sqlite3* const db;
    std::string lastError;
};
