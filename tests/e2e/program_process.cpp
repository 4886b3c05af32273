#include "tests/e2e/program_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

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

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(&text[0]);
    }
    pointers.push_back(nullptr);
    return pointers;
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
    std::vector<std::string> argvTexts = {path};
    std::vector<std::string> envTexts = BuildEnvironment(environment);
    std::vector<char*> argv = Pointers(argvTexts);
    std::vector<char*> envp = Pointers(envTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid = -1;
        return false;
    }
    return true;
}

bool CProgramProcess::WaitForExit(int timeoutMs, int& exitCode) {
    if (pid <= 0) {
        return false;
    }
    for (int waited = 0; waited <= timeoutMs; waited += kPollStepMs) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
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
