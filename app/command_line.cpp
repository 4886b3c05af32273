/*
 * Turns the arguments into one command and holds the usage text. The parser first collects flags,
 * then picks the command by precedence, so the order of valid options does not matter.
 */
#include "app/command_line.h"

SCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    SCommandLine line;
    bool probe = false;
    bool help = false;
    bool version = false;
    for (const std::string& argument : arguments) {
        if (argument == "--probe") {
            probe = true;
        } else if (argument == "--json") {
            line.json = true;
        } else if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            // A wrong argument ends the reading at once, so "--help --bogus" is a usage error too.
            line.command = ECommand::kUsageError;
            // The size test comes first, so an empty argument is not indexed; it and a lone "-"
            // are called unexpected arguments.
            line.error = (argument.size() > 1 && argument[0] == '-' ? "unknown option: "
                                                                    : "unexpected argument: ") +
                         argument;
            return line;
        }
    }
    // "--probe --version" gives kVersion, and "--json" alone gives kProbe. With none of them the
    // command stays kWindow.
    if (help) {
        line.command = ECommand::kHelp;
    } else if (version) {
        line.command = ECommand::kVersion;
    } else if (probe || line.json) {
        line.command = ECommand::kProbe;
    }
    return line;
}

std::string UsageText() {
    return "Usage: gloamtest [--probe [--json]] [--help] [--version]\n"
           "Without options, opens the window that tests this computer for Duskward.\n"
           "  --probe    test the graphics driver without a window, sign-in or network,\n"
           "             and print what was found, the verdict and the feature rows\n"
           "  --json     with --probe: print one JSON object instead\n"
           "  --help     print this text\n"
           "  --version  print the program's version\n"
           "Exit status of --probe: 0 the game runs, 3 it may run (pushing it),\n"
           "1 it does not run, 2 no OpenGL context could be made or wrong options.\n";
}
