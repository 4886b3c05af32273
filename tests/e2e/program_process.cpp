/*
 * Runs one program as a child process and collects its exit status. Start merges the test's
 * environment with the requested changes and hands the result to StartTiedChild; WaitForExit polls
 * for the end and Kill forces it. They share pid, which is positive only while a child is still to
 * be reaped, so a second Start is refused until WaitForExit or Kill has reset it.
 */
#include "tests/e2e/program_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/tied_child.h"

extern char** environ;

namespace {

constexpr int kPollStepMs = 20;
constexpr int kKillGraceMs = 2000;

// The test's own environment, edited as asked.
std::vector<std::string> BuildEnvironment(const CProgramEnvironment& environment) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        // Names in `set` drop the inherited entry too: with HOME=/a inherited and HOME set to /b,
        // only HOME=/b is passed on.
        bool removed = environment.set.count(name) != 0;
        for (const std::string& unset : environment.unset) {
            removed = removed || unset == name;
        }
        if (!removed) {
            entries.push_back(text);
        }
    }
    for (const auto& variable : environment.set) {
        entries.push_back(variable.first + "=" + variable.second);
    }
    return entries;
}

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

bool CProgramProcess::Start(const std::string& path, const CProgramEnvironment& environment,
                            const std::string& outputFile) {
    if (pid > 0) {
        return false;
    }
    CTiedChildSpec spec;
    spec.argv = {path};
    spec.env = BuildEnvironment(environment);
    spec.outputFile = outputFile;
    pid = StartTiedChild(spec);
    return pid > 0;
}

bool CProgramProcess::WaitForExit(int timeoutMs, int& exitCode) {
    if (pid <= 0) {
        return false;
    }
    // The check comes before the sleep, so a limit of 0 still polls once; a limit of 50 polls at
    // 0, 20 and 40.
    for (int waited = 0; waited <= timeoutMs; waited += kPollStepMs) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // The child is reaped here and its number may be reused; clearing pid keeps Kill from
            // signalling another process.
            pid = -1;
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }
        usleep(kPollStepMs * 1000);
    }
    return false;
}

void CProgramProcess::Kill() {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    int ignored = 0;
    if (!WaitForExit(kKillGraceMs, ignored)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}
