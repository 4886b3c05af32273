/*
 * Turns a report's results into the keys of the counters it raises, and stored row counters back
 * into the summary's table. Writers use CountsOfReport, and readers pass each row counter to
 * AddRowCount.
 */
#include "apiserver/store/report_counts.h"

#include <algorithm>
#include <cstring>

namespace {

// "2F": row 2 failed.
std::string RowCountName(size_t row, char outcome) {
    return std::to_string(row) + outcome;
}

}  // namespace

// Compares the kinds' text, not their addresses, then the names.
bool CCountKey::operator<(const CCountKey& other) const {
    const int kinds = std::strcmp(kind, other.kind);
    return kinds != 0 ? kinds < 0 : name < other.name;
}

std::vector<CCountKey> CountsOfReport(const CReportResults& results) {
    std::vector<CCountKey> keys = {{kReportsCount, ""}, {kVerdictCount, results.verdict}};
    // An unreadable report adds only to the report total and its verdict.
    if (results.verdict != kUnreadableVerdict) {
        keys.push_back({kRendererCount, results.renderer});
        keys.push_back({kVersionCount, results.glVersion});
        for (size_t row = 0; row < results.rowOutcomes.size(); ++row) {
            keys.push_back({kRowCount, RowCountName(row, results.rowOutcomes[row])});
        }
        if (results.failing) {
            keys.push_back({kFailingCount, ""});
            for (const std::string& extension : results.missingExtensions) {
                keys.push_back({kMissingCount, extension});
            }
        }
    }
    std::sort(keys.begin(), keys.end());
    // Needs the sort above, as unique drops only neighbours; an extension listed twice counts
    // once.
    keys.erase(
        std::unique(keys.begin(), keys.end(),
                    [](const CCountKey& a, const CCountKey& b) { return !(a < b) && !(b < a); }),
        keys.end());
    return keys;
}

void AddRowCount(const CNamedCount& count, std::vector<std::vector<int64_t>>& rows) {
    // The position in this string is the column in `rows`, so the order matters.
    const std::string outcomes = {kRowPass, kRowConditional, kRowFail};
    const size_t outcome =
        count.name.empty() ? std::string::npos : outcomes.find(count.name.back());
    if (outcome == std::string::npos) {
        return;
    }
    // stoul stops at the letter: "2F" gives 2, and an empty table grows to three rows of zeros.
    const size_t index = static_cast<size_t>(std::stoul(count.name));
    if (rows.size() <= index) {
        rows.resize(index + 1, std::vector<int64_t>(outcomes.size(), 0));
    }
    rows[index][outcome] = count.count;
}
