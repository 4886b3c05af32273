#include "apiserver/reports/what_if.h"

#include <algorithm>

#include "glload/gl_version.h"
#include "verdict/capability_flags.h"
#include "verdict/feature_rows.h"
#include "verdict/verdict.h"

namespace {

bool Lists(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<SWhatIfCount> Ranked(const std::map<std::string, int64_t>& counts, size_t top) {
    std::vector<SWhatIfCount> ranked;
    for (const auto& [name, machines] : counts) {
        ranked.push_back(SWhatIfCount{name, machines});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const SWhatIfCount& a, const SWhatIfCount& b) {
                         return a.machines > b.machines;
                     });
    if (ranked.size() > top) {
        ranked.resize(top);
    }
    return ranked;
}

}  // namespace

bool CWhatIf::MeetsNewRules(const std::string& glVersion,
                            const std::vector<std::string>& extensions,
                            const std::vector<std::string>& platformExtensions,
                            const std::vector<bool>& rowsPassed) const {
    if (rules.minMajor > 0) {
        int major = 0;
        int minor = 0;
        if (!ParseGLVersion(glVersion.c_str(), &major, &minor) ||
            !GLVersionAtLeast(major, minor, rules.minMajor, rules.minMinor)) {
            return false;
        }
    }
    for (const std::string& name : rules.extensions) {
        if (!Lists(extensions, name) && !Lists(platformExtensions, name)) {
            return false;
        }
    }
    for (size_t row : rules.rows) {
        if (row >= rowsPassed.size() || !rowsPassed[row]) {
            return false;
        }
    }
    return true;
}

void CWhatIf::Add(int64_t machines, const std::string& glVersion, const std::string& renderer,
                  const std::vector<std::string>& extensions,
                  const std::vector<std::string>& platformExtensions) {
    const SCapabilityFlags flags = CapabilityFlagsFor(glVersion, extensions, platformExtensions);
    answer.machines += machines;
    if (DecideVerdict(flags).icon == EVerdictIcon::Fail) {
        return;
    }
    answer.today += machines;
    std::vector<bool> rowsPassed;
    for (const SFeatureResult& row : DecideFeatureRows(flags)) {
        rowsPassed.push_back(row.Passed());
    }
    if (MeetsNewRules(glVersion, extensions, platformExtensions, rowsPassed)) {
        answer.meeting += machines;
        return;
    }
    lostRenderers[renderer] += machines;
    lostVersions[glVersion] += machines;
}

SWhatIfAnswer CWhatIf::Answer(size_t top) const {
    SWhatIfAnswer out = answer;
    out.lostRenderers = Ranked(lostRenderers, top);
    out.lostVersions = Ranked(lostVersions, top);
    return out;
}
