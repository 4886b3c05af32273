// Starting a child process that dies with the test: should the test program
// itself be killed (a ctest time-out sends SIGKILL, which runs no clean-up),
// the kernel kills the child too, so no X server or program is left behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct CTiedChildSpec {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::vector<std::string> env;   // "NAME=value" entries
    // Standard output and standard error go to this file (appended), or to
    // /dev/null when empty. Standard input is /dev/null.
    std::string outputFile;
    // When >= 0, this descriptor of the parent is passed on as `passedFd`.
    int passFd = -1;
    int passedFd = -1;
};

// Forks and executes; -1 when the child could not be created. A child that
// cannot execute its program ends at once with status 127.
pid_t StartTiedChild(const CTiedChildSpec& spec);
