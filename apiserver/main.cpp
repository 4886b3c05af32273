// gloamtest-apiserver: the reference server of the web API, and the commands
// that set up its database.
#include <iostream>
#include <string>

#include "apiserver/commands.h"
#include "apiserver/server_options.h"

// The arguments after the program name go to ParseServerOptions, and the command it stores decides
// which Run function supplies the exit code.
int main(int argc, char** argv) {
    CServerOptions options;
    std::string error;
    // Tested before parsing, so help goes to standard output with exit code 0, but only as the
    // first argument.
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "help")) {
        std::cout << ServerUsage();
        return 0;
    }
    if (!ParseServerOptions(argc - 1, argv + 1, options, error)) {
        std::cerr << "gloamtest-apiserver: " << error << "\n" << ServerUsage();
        return kExitUsage;
    }
    if (options.command == "init") {
        return RunInit(options);
    }
    if (options.command == "add-app") {
        return RunAddApplication(options);
    }
    if (options.command == "add-account") {
        return RunAddAccount(options);
    }
    if (options.command == "set-admin-password") {
        return RunSetAdminPassword(options);
    }
    if (options.command == "list-reports") {
        return RunListReports(options);
    }
    // Any command not matched above ends in serving, so a new one needs its branch before this
    // line.
    return RunServe(options);
}
