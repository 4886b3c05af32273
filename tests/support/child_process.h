// Child processes for tests: a command run to its end with its output
// collected, or a long-running program whose first output line is awaited.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct CProcessResult {
    int exitCode = -1;  // -1: did not start, was killed, or timed out
    std::string out;
    std::string err;
};

// Runs `argv` (argv[0] is the program's path), writes `input` to its standard
// input and closes it, and waits at most `timeoutMs` for it to end (then kills
// it). False when it could not be started or did not end in time.
bool RunProcess(const std::vector<std::string>& argv, const std::string& input,
                CProcessResult& result, int timeoutMs);

class CChildProcess {
  public:
    CChildProcess() = default;
    // Stops the child if it still runs.
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts `argv` with standard input empty, standard output on a pipe and
    // standard error appended to `errorFile`.
    bool Start(const std::vector<std::string>& argv, const std::string& errorFile);
    // Reads one line from the child's standard output; false when it does not
    // come within `timeoutMs` or the output ends first.
    bool ReadLine(std::string& line, int timeoutMs);
    // SIGTERM, then SIGKILL when the child has not ended within `graceMs`.
    // Returns the exit code (-1 when killed by a signal or not running).
    int Stop(int graceMs);
    bool Running() const { return pid > 0; }

  private:
    pid_t pid = -1;
    int outFd = -1;
    std::string pending;
};
