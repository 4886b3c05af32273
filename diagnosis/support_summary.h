// The plain-text summary of a test run that the player copies into a
// support request or a forum post: the verdict, the feature rows, the GL
// driver's vendor, renderer and version, the adapters and the diagnosis.
// Made from the run's findings alone, so it holds no setting, password, key
// or secret.
#pragma once

#include <string>

#include "diagnosis/diagnosis.h"
#include "verdict/verdict.h"

std::string FormatSupportSummary(const SDiagnosisInput& input, const SDiagnosis& diagnosis,
                                 const SVerdict& verdict);
