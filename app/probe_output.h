// What the probe without a window prints: the log's words, or one JSON
// object (the schema is docs/probe-schema.json), and its exit status.
#pragma once

#include <string>

#include "glprobe/probe_findings.h"

// The JSON object's layout version; raised when a member changes meaning or
// goes away (new members keep it).
constexpr int kProbeSchemaVersion = 1;

// Exit statuses: by the verdict's icon, and for a probe that could not run.
constexpr int kExitRuns = 0;
constexpr int kExitFails = 1;
constexpr int kExitNoProbe = 2;
constexpr int kExitPushingIt = 3;

// The GL information section, the core profile, the adapters and the
// diagnosis as the run log says them, the verdict line, and the feature
// rows as the log says them (the notes of conditional passes are in the
// JSON).
std::string FormatProbeText(const SProbeFindings& findings);

// One JSON object on one line, with a line break after it.
std::string FormatProbeJson(const SProbeFindings& findings, const std::string& programVersion);

// 0 for a pass or bonus, 3 for "Pushing it", 1 for a fail.
int ProbeExitStatus(EVerdictIcon icon);
