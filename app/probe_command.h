// The program's command-line commands, which print and end without opening
// the window: the probe, the usage and the version.
#pragma once

#include "app/command_line.h"

// Runs `line`'s command (never kWindow) and returns the exit status.
int RunCommand(const SCommandLine& line);
