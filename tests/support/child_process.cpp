#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

constexpr int kPollStepMs = 20;
constexpr size_t kReadChunk = 4096;

int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::vector<char*> ArgPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& arg : argv) {
        pointers.push_back(const_cast<char*>(arg.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Waits for `pid` until `deadline` (monotonic ms); true with its status when
// it ended.
bool WaitUntil(pid_t pid, int64_t deadline, int& status) {
    while (true) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return true;
        }
        if (done < 0 && errno != EINTR) {
            return false;
        }
        if (MonotonicMs() >= deadline) {
            return false;
        }
        usleep(kPollStepMs * 1000);
    }
}

int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MakePipe(int fds[2]) {
    return pipe2(fds, O_CLOEXEC) == 0;
}

}  // namespace

bool RunProcess(const std::vector<std::string>& argv, const std::string& input,
                CProcessResult& result, int timeoutMs) {
    result = CProcessResult();
    int in[2], out[2], err[2];
    if (!MakePipe(in) || !MakePipe(out) || !MakePipe(err)) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> args = ArgPointers(argv);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return false;
    }
    // Inputs are a line or two, well below a pipe's buffer.
    ssize_t ignored = write(in[1], input.data(), input.size());
    (void)ignored;
    close(in[1]);

    int64_t deadline = MonotonicMs() + timeoutMs;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0 && MonotonicMs() < deadline) {
        if (poll(fds, 2, kPollStepMs) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[kReadChunk];
                ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<size_t>(n));
                } else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    for (pollfd& f : fds) {
        if (f.fd >= 0) {
            close(f.fd);
        }
    }
    int status = 0;
    if (!WaitUntil(pid, deadline, status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
    }
    result.exitCode = ExitCodeOf(status);
    return true;
}

CChildProcess::~CChildProcess() {
    Stop(2000);
}

bool CChildProcess::Start(const std::vector<std::string>& argv, const std::string& errorFile) {
    int out[2];
    if (pid > 0 || !MakePipe(out)) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char*> args = ArgPointers(argv);
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        pid = -1;
        close(out[0]);
        return false;
    }
    outFd = out[0];
    return true;
}

bool CChildProcess::ReadLine(std::string& line, int timeoutMs) {
    int64_t deadline = MonotonicMs() + timeoutMs;
    while (true) {
        size_t newline = pending.find('\n');
        if (newline != std::string::npos) {
            line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return true;
        }
        int64_t left = deadline - MonotonicMs();
        if (outFd < 0 || left <= 0) {
            return false;
        }
        pollfd fd = {outFd, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        char buffer[kReadChunk];
        ssize_t n = read(outFd, buffer, sizeof(buffer));
        if (n <= 0) {
            close(outFd);
            outFd = -1;
            return false;
        }
        pending.append(buffer, static_cast<size_t>(n));
    }
}

int CChildProcess::Stop(int graceMs) {
    int code = -1;
    if (pid > 0) {
        int status = 0;
        kill(pid, SIGTERM);
        if (!WaitUntil(pid, MonotonicMs() + graceMs, status)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        code = ExitCodeOf(status);
        pid = -1;
    }
    if (outFd >= 0) {
        close(outFd);
        outFd = -1;
    }
    return code;
}
