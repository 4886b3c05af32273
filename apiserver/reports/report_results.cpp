#include "apiserver/reports/report_results.h"

#include "verdict/feature_rows.h"
#include "verdict/verdict.h"

namespace {

// Extension names as the program sends them: separated by spaces.
std::vector<std::string> Names(const std::string& list) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(' ', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (end > start) {
            names.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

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
    results.renderer = member("glRenderer");
    results.glVersion = member("glVersion");
    SCapabilityFlags flags = CapabilityFlagsFor(results.glVersion, Names(member("glExtensions")),
                                                Names(member("glPlatformExtensions")));
    results.verdict = DecideVerdict(flags).word;
    results.rowOutcomes = Outcomes(flags);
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
        GLLOAD_GL_EXTENSIONS(GLOAMTEST_NOTE_IF_MISSING)
#undef GLOAMTEST_NOTE_IF_MISSING
    }
    return results;
}

std::vector<std::string> FeatureRowNames() {
    std::vector<std::string> names;
    for (const SFeatureResult& row : DecideFeatureRows(SCapabilityFlags())) {
        names.push_back(row.name);
    }
    return names;
}
