// Child processes for tests, all started one way: a child tied to the test
// program, so that should the test program be killed (a ctest time-out sends
// SIGKILL, which runs no clean-up) the kernel kills the child too and no
// server or program is left behind. On top of it: a command run to its end
// with its output collected, and a long-running program whose output lines
// are awaited.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Edits of the test's own environment for a child.
struct CChildEnvironment {
    // Variables removed before `set` is applied (exact names).
    std::vector<std::string> unset;
    // Variables set, replacing any inherited value.
    std::map<std::string, std::string> set;
};

struct CTiedChildOptions {
    std::vector<std::string> argv;  // argv[0] is the program's path
    CChildEnvironment environment;
    // Standard input: this descriptor, or /dev/null when -1.
    int stdinFd = -1;
    // Standard output and standard error: these descriptors; for -1,
    // `outputFile` (appended) when named, else the test's own.
    int stdoutFd = -1;
    int stderrFd = -1;
    std::string outputFile;
    // When >= 0, this descriptor of the parent is passed on as `passedFd`.
    int passFd = -1;
    int passedFd = -1;
    // When >= 0, the child runs as this user and group (with no
    // supplementary groups): a test running as root can start a program
    // that refuses root.
    int userId = -1;
    int groupId = -1;
};

// Forks a tied child, sets up its descriptors and environment and executes
// `options.argv`; -1 when the child could not be created or could not
// execute its program (it is reaped then).
pid_t StartTiedChild(const CTiedChildOptions& options);
// The same, but the child runs `work` instead of a program (argv is unused)
// and ends with its result as exit status.
pid_t StartTiedChild(const CTiedChildOptions& options, const std::function<int()>& work);

// Waits at most `timeoutMs` for `pid` to end; true with its exit code (-1
// after a signal) when it did.
bool WaitForChild(pid_t pid, int timeoutMs, int& exitCode);
// SIGTERM, then SIGKILL when `pid` has not ended within `graceMs`; reaps it.
// Returns the exit code (-1 when it ended by a signal).
int StopChild(pid_t pid, int graceMs);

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
    // Sends `signalNumber` and returns at once; false when the child does
    // not run.
    bool Signal(int signalNumber);
    // Waits at most `timeoutMs` for the child to end on its own; true with
    // its exit code (-1 when killed by a signal) when it did.
    bool Wait(int timeoutMs, int& exitCode);
    bool Running() const { return pid > 0; }

  private:
    // Closes the output pipe of a child that has ended.
    void Forget();

    pid_t pid = -1;
    int outFd = -1;
    std::string pending;
};
