/*
 * Runs one child at a time, with pid as the only state: positive from a successful Start until
 * WaitForExit or Kill sees the child end and sets it to -1. The destructor goes through Kill, so
 * no child outlives its object.
 */
#include "tests/support/program_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

namespace {

constexpr int kKillGraceMs = 2000;

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

CProgramProcess::~CProgramProcess() {
    Kill();
}

bool CProgramProcess::Start(const std::string& path, const CChildEnvironment& environment,
                            const std::string& outputFile) {
    // A second start would overwrite the pid and lose the running child.
    if (pid > 0) {
        return false;
    }
    CTiedChildOptions options;
    options.argv = {path};
    options.environment = environment;
    options.outputFile = outputFile;
    pid = StartTiedChild(options);
    return pid > 0;
}

bool CProgramProcess::WaitForExit(int timeoutMs, int& exitCode) {
    // After a timeout pid is kept, so the caller can wait again or kill.
    if (pid <= 0 || !WaitForChild(pid, timeoutMs, exitCode)) {
        return false;
    }
    pid = -1;
    return true;
}

void CProgramProcess::Kill() {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    int ignored = 0;
    if (!WaitForExit(kKillGraceMs, ignored)) {
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait has no time limit; it reaps the child.
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}
