// What the studio would lose by raising the game's requirements: the
// machines that meet today's rules (the program's verdict is not a failing
// one) and those that would still meet them with a minimum GL version,
// required extensions and feature rows that must pass on top. Decided by the
// program's own capability and verdict code (verdict/), once per signature,
// each counting its machines.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "apiserver/reports/signature_filter.h"

struct SWhatIfRules {
    // The minimum GL version; none while minMajor is 0.
    int minMajor = 0;
    int minMinor = 0;
    // Names each machine's driver must list, in its GL or its window-system
    // extension list.
    std::vector<std::string> extensions;
    // Indexes of feature rows (FeatureRowNames) that must pass; a pass with
    // reservations passes, as the program counts it for the rows after it.
    std::vector<size_t> rows;

    bool Any() const { return minMajor > 0 || !extensions.empty() || !rows.empty(); }
};

struct SWhatIfCount {
    std::string name;
    int64_t machines = 0;
};

struct SWhatIfAnswer {
    int64_t machines = 0;  // every machine counted
    int64_t today = 0;     // those meeting today's rules
    int64_t meeting = 0;   // those meeting today's rules and the new ones
    // Among the machines lost (meeting today's rules, not the new ones),
    // the most common first.
    std::vector<SWhatIfCount> lostRenderers;
    std::vector<SWhatIfCount> lostVersions;
};

// What a signature's driver said, but for its extension lists.
struct SWhatIfSignature {
    std::string glVersion;
    std::string renderer;
    std::string vendor;
    std::string platform;
};

// The signatures as the what-if needs them, each decided once by the
// verdict library when first added: a signature never changes but for its
// number of machines, which every answer is given anew. The extension names
// are kept once each, a list as their sorted numbers. Not thread-safe.
class CWhatIfIndex {
  public:
    // Whether the extension lists `listId` are known; only then may a
    // signature of them be added without the lists.
    bool HasList(int64_t listId) const { return lists.count(listId) > 0; }
    // The highest signature id added; 0 for none.
    int64_t LastId() const { return lastId; }
    // A signature and what its driver reported; `extensions` and
    // `platformExtensions` may be null when HasList(listId).
    void Add(int64_t id, int64_t listId, const SWhatIfSignature& identity,
             const std::vector<std::string>* extensions,
             const std::vector<std::string>* platformExtensions);
    // The answer for machines counted by signature id (`counts`: id and
    // machines; ids not added are left out) of the signatures `filter` lets
    // through, with the `top` most common renderers and versions lost.
    SWhatIfAnswer Answer(const SWhatIfRules& rules, const SSignatureFilter& filter,
                         const std::vector<std::pair<int64_t, int64_t>>& counts, size_t top) const;

  private:
    struct SList {
        std::vector<uint32_t> gl;        // the GL list's names, as listed
        std::vector<uint32_t> platform;  // the window system's
        std::vector<uint32_t> sorted;    // both, sorted
    };
    struct SSignature {
        int64_t listId = 0;
        SWhatIfSignature identity;
        bool readableVersion = false;
        int major = 0;
        int minor = 0;
        bool failsToday = false;
        std::vector<bool> rowsPassed;
    };

    bool MeetsNewRules(const SSignature& signature, const SWhatIfRules& rules,
                       const std::vector<uint32_t>& required, bool anyUnknown) const;

    std::vector<std::string> Names(const std::vector<uint32_t>& numbers) const;

    std::map<std::string, uint32_t> names;
    std::vector<std::string> byNumber;
    std::map<int64_t, SList> lists;
    std::map<int64_t, SSignature> signatures;
    int64_t lastId = 0;
};
