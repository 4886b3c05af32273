// The loader's process-wide capability flags as one value.
#pragma once

#include "verdict/capability_flags.h"

// The flags as the last InitGLLoader left them.
SCapabilityFlags ReadLoaderFlags();
