// The feature rows: which of the game's graphics features the driver can
// run, decided from the capability flags alone (no GL call). The
// decisions are plain data so they can be checked for any set of flags; the
// main dialog shows them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "verdict/capability_flags.h"

// The rows in the order they run; each names the Detail-page controls it
// updates. The summary row has none.
enum class EFeatureRow { Shaders, FramebufferObjects, PlayerPanel, Water, Shadows, Summary };

// Requirement name to value, in byte order of the names (all ASCII, so the
// same order as a comparison of the wide names).
using CRequirementMap = std::map<std::string, bool>;

struct SFeatureResult {
    EFeatureRow row;
    std::string name;              // "Shaders test", ...
    bool passes;                   // shown as "PASS!"
    bool reservations;             // if not passes: shown as "PASS?" instead of "FAIL!"
    std::string reason;            // the note text of the "PASS?" path
    CRequirementMap requirements;  // the text in parentheses of "PASS?"/"FAIL!"

    // Whether the row counts as passed for the rows after it.
    bool Passed() const { return passes || reservations; }
};

// Number of rows, summary included.
constexpr int kFeatureRowCount = 6;

// The six rows for the given flags, in order: shaders, framebuffer objects,
// player panel, water, shadows, summary.
std::vector<SFeatureResult> DecideFeatureRows(const SCapabilityFlags& flags);
