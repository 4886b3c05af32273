// The rules a diagnosis is decided by: which situation the test ran in,
// which maker a GL driver or an adapter comes from, where that maker's
// drivers are, and which adapter the game should run on. All of them are
// tables in rules.cpp; the texts the player reads are in player_texts.cpp.
#pragma once

#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"

enum class EMaker { Unknown, Nvidia, Amd, Intel };

// Whether `name` occurs in `text` as a whole word (no letter or digit right
// before or after it), ignoring ASCII case: "Intel" in "Intel(R) UHD".
bool NamesWord(const std::string& text, const char* name);

// The maker a GL driver names in its vendor or renderer string.
EMaker MakerOfGL(const std::string& vendor, const std::string& renderer);
// The maker of an adapter, by its PCI vendor ID or, without one, its names.
EMaker MakerOfAdapter(const SAdapterFacts& adapter);

// The maker's driver download page for the platform ("WGL", "GLX"); empty
// where the player updates the driver otherwise (Mesa, through the Linux
// distribution).
std::string DriverPage(EMaker maker, const std::string& platform);

// The adapter the game should run on: the most capable kind (a discrete
// adapter before an integrated one, a virtual one last), the first of equals.
// kNoAdapter for an empty list.
int PreferredAdapter(const std::vector<SAdapterFacts>& adapters);

// Whether `better` is of a more capable kind than `other`.
bool MoreCapable(const SAdapterFacts& better, const SAdapterFacts& other);

// The first situation of the rule table that applies.
ESituation DecideSituation(const SDiagnosisInput& input, const std::vector<SFeatureResult>& rows,
                           int preferredAdapter);

// Whether the situation's advice is a driver from its maker (and so comes
// with the maker's download page).
bool AdvisesDriver(ESituation situation);
