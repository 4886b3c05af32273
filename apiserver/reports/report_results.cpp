/*
 * Turns a parsed report into its stored results: the copied strings, the verdict, one outcome
 * character per feature row, and the extensions whose absence matters. The version and extension
 * lists become capability flags, from which both the verdict and the rows are decided. Outcomes
 * serves as the yardstick for missing extensions too, by comparing its string for changed flags.
 */
#include "apiserver/reports/report_results.h"

#include "verdict/feature_rows.h"
#include "verdict/verdict.h"
#include "webapi/stats_document.h"
#include "webapi/stats_reader.h"

namespace {

// A pass wins over reservations; they count only for a row that does not pass.
char Outcome(const SFeatureResult& row) {
    if (row.passes) {
        return kRowPass;
    }
    return row.reservations ? kRowConditional : kRowFail;
}

std::string Outcomes(const SCapabilityFlags& flags) {
    std::string outcomes;
    for (const SFeatureResult& row : DecideFeatureRows(flags)) {
        outcomes.push_back(Outcome(row));
    }
    return outcomes;
}

}  // namespace

CReportResults JudgeReport(const std::map<std::string, std::string>& members) {
    auto member = [&members](const char* name) {
        auto it = members.find(name);
        return it == members.end() ? std::string() : it->second;
    };
    CReportResults results;
    results.renderer = member(kStatsRenderer);
    results.glVersion = member(kStatsVersion);
    results.vendor = member(kStatsVendor);
    results.platform = member(kStatsPlatform);
    results.extensions = member(kStatsExtensions);
    results.platformExtensions = member(kStatsPlatformExtensions);
    results.hostName = member(kStatsHostName);
    SCapabilityFlags flags =
        CapabilityFlagsFor(results.glVersion, SplitExtensionList(results.extensions),
                           SplitExtensionList(results.platformExtensions));
    results.verdict = DecideVerdict(flags).word;
    results.rowOutcomes = Outcomes(flags);
    // One failed row is enough; conditional rows alone do not make a report failing.
    results.failing = results.rowOutcomes.find(kRowFail) != std::string::npos;
    if (results.failing) {
        // An extension counts as missing when offering it alone would have
        // changed a row: the program's own rules say which ones matter.
#define GLOAMTEST_NOTE_IF_MISSING(name)                 \
    if (!flags.has_##name) {                            \
        SCapabilityFlags with = flags;                  \
        with.has_##name = true;                         \
        if (Outcomes(with) != results.rowOutcomes) {    \
            results.missingExtensions.push_back(#name); \
        }                                               \
    }
        // Each absent extension is tried on a fresh copy of the flags, so one that helps only
        // together with another is not listed. A row that moves from fail to conditional counts as
        // a change too.
        GLLOAD_GL_EXTENSIONS(GLOAMTEST_NOTE_IF_MISSING)
#undef GLOAMTEST_NOTE_IF_MISSING
    }
    return results;
}

std::vector<std::string> FeatureRowNames() {
    std::vector<std::string> names;
    // Default flags will do, since only the names are taken from the rows.
    for (const SFeatureResult& row : DecideFeatureRows(SCapabilityFlags())) {
        names.push_back(row.name);
    }
    return names;
}
