// The program under test as a separate process with an environment of its
// own: the test's environment with chosen variables removed or set.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

struct CProgramEnvironment {
    // Variables removed before `set` is applied (exact names).
    std::vector<std::string> unset;
    // Variables set, replacing any inherited value.
    std::map<std::string, std::string> set;
};

class CProgramProcess {
  public:
    CProgramProcess() = default;
    // Kills the program if it still runs.
    ~CProgramProcess();
    CProgramProcess(const CProgramProcess&) = delete;
    CProgramProcess& operator=(const CProgramProcess&) = delete;

    // Starts `path` with no arguments, standard input empty, standard output
    // and standard error both appended to `outputFile`.
    bool Start(const std::string& path, const CProgramEnvironment& environment,
               const std::string& outputFile);
    // Waits at most `timeoutMs` for the program to end by itself; true with
    // its exit code (-1 after a signal) when it did.
    bool WaitForExit(int timeoutMs, int& exitCode);
    bool Running() const { return pid > 0; }
    // SIGTERM, then SIGKILL after a short grace.
    void Kill();

  private:
    pid_t pid = -1;
};

// Everything the program wrote to `outputFile` so far.
std::string ReadWholeFile(const std::string& path);
