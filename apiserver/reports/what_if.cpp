/*
 * Keeps driver signatures in memory, with extension names replaced by small numbers, and works out
 * from them how many machines a set of added requirements would lose. Add runs the verdict code
 * for a signature and stores the outcome; Answer then compares only stored flags and numbers,
 * weighting each signature by the machine count its caller passes in. Both sides turn names into
 * numbers through the same map, so equal numbers mean equal names. A signature has to be added
 * before an answer can count it.
 */
#include "apiserver/reports/what_if.h"

#include <algorithm>

#include "glload/gl_version.h"
#include "verdict/capability_flags.h"
#include "verdict/feature_rows.h"
#include "verdict/verdict.h"

namespace {

// The map hands the names over in order and the sort is stable, so ties stay alphabetical: A 2, B
// 5, C 2 with a `top` of 2 gives B 5, A 2.
std::vector<SWhatIfCount> Ranked(const std::map<std::string, int64_t>& counts, size_t top) {
    std::vector<SWhatIfCount> ranked;
    for (const auto& [name, machines] : counts) {
        ranked.push_back(SWhatIfCount{name, machines});
    }
    std::stable_sort(
        ranked.begin(), ranked.end(),
        [](const SWhatIfCount& a, const SWhatIfCount& b) { return a.machines > b.machines; });
    // Only ever shortens: resizing a shorter list up to `top` would pad it with nameless entries.
    if (ranked.size() > top) {
        ranked.resize(top);
    }
    return ranked;
}

}  // namespace

// The numbers are not range-checked, so they must come from this index's own lists.
std::vector<std::string> CWhatIfIndex::Names(const std::vector<uint32_t>& numbers) const {
    std::vector<std::string> out;
    out.reserve(numbers.size());
    for (uint32_t number : numbers) {
        out.push_back(byNumber[number]);
    }
    return out;
}

void CWhatIfIndex::Add(int64_t id, int64_t listId, const SWhatIfSignature& identity,
                       const std::vector<std::string>* extensions,
                       const std::vector<std::string>* platformExtensions) {
    // A list is stored once per `listId`; when the id is known, the lists passed in are ignored
    // and may be null.
    if (!HasList(listId)) {
        static const std::vector<std::string> none;
        SList& list = lists[listId];
        const std::pair<const std::vector<std::string>*, std::vector<uint32_t>*> parts[] = {
            {extensions ? extensions : &none, &list.gl},
            {platformExtensions ? platformExtensions : &none, &list.platform},
        };
        for (const auto& [given, numbers] : parts) {
            for (const std::string& name : *given) {
                // The number offered is the size of `byNumber` before the push, so it is also the
                // name's position there: with three names known, a new one becomes 3 and lands in
                // byNumber[3].
                auto known = names.emplace(name, static_cast<uint32_t>(byNumber.size()));
                if (known.second) {
                    byNumber.push_back(name);
                }
                numbers->push_back(known.first->second);
            }
            list.sorted.insert(list.sorted.end(), numbers->begin(), numbers->end());
        }
        // MeetsNewRules searches this list by halving, which needs it sorted; a name listed twice
        // does no harm there.
        std::sort(list.sorted.begin(), list.sorted.end());
    }
    const SList& list = lists.at(listId);
    SSignature& signature = signatures[id];
    signature.listId = listId;
    signature.identity = identity;
    signature.readableVersion =
        ParseGLVersion(identity.glVersion.c_str(), &signature.major, &signature.minor);
    // The verdict code takes names, so the numbers are turned back, in the order the driver listed
    // them.
    const SCapabilityFlags flags =
        CapabilityFlagsFor(identity.glVersion, Names(list.gl), Names(list.platform));
    signature.failsToday = DecideVerdict(flags).icon == EVerdictIcon::Fail;
    // Adding an id again replaces its entry; without the clear, the new rows would be appended
    // after the old ones.
    signature.rowsPassed.clear();
    for (const SFeatureResult& row : DecideFeatureRows(flags)) {
        signature.rowsPassed.push_back(row.Passed());
    }
    lastId = std::max(lastId, id);
}

// Tests the added rules only; Answer has already set aside signatures that fail today.
bool CWhatIfIndex::MeetsNewRules(const SSignature& signature, const SWhatIfRules& rules,
                                 const std::vector<uint32_t>& required, bool anyUnknown) const {
    // An unreadable version fails any minimum, but passes when no minimum is asked for.
    if (rules.minMajor > 0 &&
        (!signature.readableVersion ||
         !GLVersionAtLeast(signature.major, signature.minor, rules.minMajor, rules.minMinor))) {
        return false;
    }
    if (anyUnknown) {
        return false;
    }
    const std::vector<uint32_t>& listed = lists.at(signature.listId).sorted;
    for (uint32_t name : required) {
        if (!std::binary_search(listed.begin(), listed.end(), name)) {
            return false;
        }
    }
    for (size_t row : rules.rows) {
        // A row index beyond the stored rows counts as not passed.
        if (row >= signature.rowsPassed.size() || !signature.rowsPassed[row]) {
            return false;
        }
    }
    return true;
}

SWhatIfAnswer CWhatIfIndex::Answer(const SWhatIfRules& rules, const SSignatureFilter& filter,
                                   const std::vector<std::pair<int64_t, int64_t>>& counts,
                                   size_t top) const {
    // A name no list holds is met by no machine.
    std::vector<uint32_t> required;
    bool anyUnknown = false;
    for (const std::string& name : rules.extensions) {
        auto known = names.find(name);
        anyUnknown = anyUnknown || known == names.end();
        if (known != names.end()) {
            required.push_back(known->second);
        }
    }
    SWhatIfAnswer answer;
    std::map<std::string, int64_t> lostRenderers;
    std::map<std::string, int64_t> lostVersions;
    for (const auto& [id, machines] : counts) {
        auto found = signatures.find(id);
        if (found == signatures.end() ||
            !filter.Matches(found->second.identity.platform, found->second.identity.vendor)) {
            continue;
        }
        const SSignature& signature = found->second;
        // Counted before the verdict is looked at. With 5 machines failing today, 3 meeting the
        // new rules and 2 not, `machines` is 10, `today` 5 and `meeting` 3, and each lost table
        // sums to 2.
        answer.machines += machines;
        if (signature.failsToday) {
            continue;
        }
        answer.today += machines;
        if (MeetsNewRules(signature, rules, required, anyUnknown)) {
            answer.meeting += machines;
            continue;
        }
        lostRenderers[signature.identity.renderer] += machines;
        lostVersions[signature.identity.glVersion] += machines;
    }
    answer.lostRenderers = Ranked(lostRenderers, top);
    answer.lostVersions = Ranked(lostVersions, top);
    return answer;
}
