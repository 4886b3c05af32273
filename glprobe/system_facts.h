// What the diagnosis of a run needs beside the GL driver's answers: the
// system's graphics adapters, which of them the driver ran on, whether the
// session is a remote one and the DRI_PRIME setting Mesa goes by.
#pragma once

#include "diagnosis/diagnosis.h"
#include "glprobe/gl_info.h"
#include "verdict/capability_flags.h"

// The run's GL information and flags with the system's facts, ready for
// Diagnose.
SDiagnosisInput ReadDiagnosisInput(const CGLInfo& info, const SCapabilityFlags& flags);
