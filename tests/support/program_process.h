// The program under test as a separate process with an environment of its
// own: the test's environment with chosen variables removed or set.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/child_process.h"

class CProgramProcess {
  public:
    CProgramProcess() = default;
    // Kills the program if it still runs.
    ~CProgramProcess();
    CProgramProcess(const CProgramProcess&) = delete;
    CProgramProcess& operator=(const CProgramProcess&) = delete;

    // Starts `path` with no arguments, standard input empty, standard output
    // and standard error both appended to `outputFile`.
    bool Start(const std::string& path, const CChildEnvironment& environment,
               const std::string& outputFile);
    // Waits at most `timeoutMs` for the program to end by itself; true with
    // its exit code (-1 after a signal) when it did.
    bool WaitForExit(int timeoutMs, int& exitCode);
    bool Running() const { return pid > 0; }
    // The process id, which names the program's windows; -1 when not running.
    pid_t Pid() const { return pid; }
    // SIGTERM, then SIGKILL after a short grace.
    void Kill();

  private:
    pid_t pid = -1;
};

// Everything written to the file at `path` so far.
std::string ReadWholeFile(const std::string& path);
