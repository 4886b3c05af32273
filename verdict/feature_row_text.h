// A feature row in the run log's words, for the window's log and the probe's
// output alike.
#pragma once

#include <string>

#include "verdict/feature_rows.h"

// "NAME: true, NAME: false" in the map's (byte) order of the names.
std::string DescribeRequirements(const CRequirementMap& requirements);

// The log line of a row, line break included: "NAME: PASS!", or
// "NAME: PASS? (requirements)" with reservations, else "NAME: FAIL! (...)".
std::string FeatureRowLogLine(const std::string& name, bool passes, bool reservations,
                              const CRequirementMap& requirements);
