// The program's entry point: a command-line option runs its command and
// ends; without one the toolkit creates the application object and runs its
// event loop.
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/gloamtest_app.h"
#include "app/probe_command.h"

wxIMPLEMENT_APP_NO_MAIN(CGloamTestApp);

int main(int argc, char** argv) {
    const SCommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.command != ECommand::kWindow) {
        return RunCommand(line);
    }
    return wxEntry(argc, argv);
}
