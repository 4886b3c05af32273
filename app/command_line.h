// The program's options: none opens the window; the others print and end.
#pragma once

#include <string>
#include <vector>

enum class ECommand { kWindow, kProbe, kHelp, kVersion, kUsageError };

struct SCommandLine {
    ECommand command = ECommand::kWindow;
    bool json = false;  // the probe prints one JSON object
    std::string error;  // what is wrong, for kUsageError
};

// Reads the arguments after the program's name. --json alone implies
// --probe; --help and --version win over everything else but a wrong option.
SCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text, one option per line, ending in a line break.
std::string UsageText();
