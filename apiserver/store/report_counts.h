// The running counts the studio's summary reads: which counts one report
// adds to, and how the feature rows' counts make the summary's table. The
// same for every database the server can keep its reports in.
#pragma once

#include <string>
#include <vector>

#include "apiserver/reports/report_results.h"
#include "apiserver/store/report_store.h"

// The kinds of count are those of report_store.h (kReportsCount, ...).
struct CCountKey {
    const char* kind;
    std::string name;
    bool operator<(const CCountKey& other) const;
};

// The counts one report adds one to, each once, in a fixed order (so that
// transactions running side by side take their row locks in one order).
std::vector<CCountKey> CountsOfReport(const CReportResults& results);

// Puts a row count ("2F": row 2 failed) into `rows` (per row: pass,
// conditional, fail); a name of no known outcome is skipped.
void AddRowCount(const CNamedCount& count, std::vector<std::vector<int64_t>>& rows);
