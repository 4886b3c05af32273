// Everything a test run learns from the driver, as one value: the GL
// information of the current context, the loader's flags with the verdict
// and the feature rows decided from them, what a core-profile context
// would offer, and the diagnosis with the system's graphics adapters. The
// window's run and the probe without a window both read it here.
#pragma once

#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "glprobe/gl_info.h"
#include "verdict/capability_flags.h"
#include "verdict/feature_rows.h"
#include "verdict/verdict.h"

// The core-profile context's strings as UTF-8 text.
struct SCoreProfile {
    bool available = false;
    std::string version;   // its GL_VERSION
    std::string renderer;  // its GL_RENDERER
    std::string reason;    // why there is none, when none
};

struct SProbeFindings {
    CGLInfo info;
    SCapabilityFlags flags;
    SVerdict verdict;
    std::vector<SFeatureResult> rows;
    SCoreProfile coreProfile;
    SDiagnosisInput diagnosisInput;  // what the diagnosis was decided from
    SDiagnosis diagnosis;
};

// Loads the GL entry points of the current context (InitGLLoader), reads
// its information and decides the verdict and rows, then asks for a
// core-profile context beside it; the current context stays current. Last
// it lists the graphics adapters and decides the diagnosis.
SProbeFindings ProbeCurrentContext();

// The log's line for the core profile: "Core profile: VERSION (RENDERER)",
// or "Core profile: no core profile (REASON)"; line break included.
std::string FormatCoreProfileLog(const SCoreProfile& coreProfile);
