// What the studio would lose by raising the game's requirements: the
// machines that meet today's rules (the program's verdict is not a failing
// one) and those that would still meet them with a minimum GL version,
// required extensions and feature rows that must pass on top. Decided by the
// program's own capability and verdict code (verdict/), one signature at a
// time, each counting its machines.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

class CWhatIf {
  public:
    explicit CWhatIf(const SWhatIfRules& rules) : rules(rules) {}

    // The `machines` of one signature: what its driver reported.
    void Add(int64_t machines, const std::string& glVersion, const std::string& renderer,
             const std::vector<std::string>& extensions,
             const std::vector<std::string>& platformExtensions);
    // The answer with the `top` most common renderers and versions lost.
    SWhatIfAnswer Answer(size_t top) const;

  private:
    bool MeetsNewRules(const std::string& glVersion, const std::vector<std::string>& extensions,
                       const std::vector<std::string>& platformExtensions,
                       const std::vector<bool>& rowsPassed) const;

    SWhatIfRules rules;
    SWhatIfAnswer answer;
    std::map<std::string, int64_t> lostRenderers;
    std::map<std::string, int64_t> lostVersions;
};
