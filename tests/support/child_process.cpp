/*
 * Forks children tied to the test program and collects what they print and how they end. Start
 * does every launch: the two StartTiedChild forms only choose between a program and a function,
 * while RunProcess and CChildProcess put pipes around it. Timed waits poll waitpid against a
 * monotonic deadline. Once waitpid has reaped a child, its pid may go to another process and must
 * not be signalled or awaited again, so CChildProcess then sets its own to -1. Pipes made here are
 * close-on-exec, so a program holds only the ends copied for it.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace {

constexpr int kPollStepMs = 20;
constexpr size_t kReadChunk = 4096;
// Exit status of a child that did not get as far as its program or its work. With `work`, the
// caller sees it as exit code 127.
constexpr int kSetUpFailed = 127;

int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The pointers lead into `texts`, which must outlive them and stay unchanged. execve needs the
// null at the end.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(&text[0]);
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The test's own environment, edited as asked.
std::vector<std::string> EditedEnvironment(const CChildEnvironment& edits) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // A variable about to be set is dropped here first, or the child would have it twice. One
        // named in both `unset` and `set` ends up set.
        bool removed = edits.set.count(name) != 0;
        for (const std::string& unset : edits.unset) {
            removed = removed || unset == name;
        }
        if (!removed) {
            entries.push_back(text);
        }
    }
    for (const auto& variable : edits.set) {
        entries.push_back(variable.first + "=" + variable.second);
    }
    return entries;
}

// In the child, before it executes or works: only async-signal-safe calls.
bool SetUpChild(const CTiedChildOptions& options, pid_t parent, const char* output) {
    // The setting is not inherited over fork, so the child has to make it itself. The kernel
    // counts the forking thread as the parent: a child started from a short-lived thread dies with
    // that thread.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        return false;  // the parent died before the line above
    }
    const int in = options.stdinFd >= 0 ? options.stdinFd : open("/dev/null", O_RDONLY);
    const int out = output != nullptr ? open(output, O_WRONLY | O_CREAT | O_APPEND, 0600) : -1;
    const int stdoutFd = options.stdoutFd >= 0 ? options.stdoutFd : out;
    const int stderrFd = options.stderrFd >= 0 ? options.stderrFd : out;
    // dup2 clears close-on-exec on the copy, which is how pipe ends opened with that flag reach
    // the program as its standard descriptors.
    if (in < 0 || dup2(in, STDIN_FILENO) < 0) {
        return false;
    }
    if ((stdoutFd >= 0 && dup2(stdoutFd, STDOUT_FILENO) < 0) ||
        (stderrFd >= 0 && dup2(stderrFd, STDERR_FILENO) < 0)) {
        return false;
    }
    if (options.userId >= 0) {
        // The user goes last: once root is given up, the process may no longer change its groups.
        if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(options.groupId)) != 0 ||
            setuid(static_cast<uid_t>(options.userId)) != 0) {
            return false;
        }
        // A change of user clears the parent-death signal.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            return false;
        }
    }
    if (options.passFd >= 0) {
        // dup2 onto itself would keep the close-on-exec flag.
        const bool passed = options.passFd == options.passedFd
                                ? fcntl(options.passFd, F_SETFD, 0) == 0
                                : dup2(options.passFd, options.passedFd) == options.passedFd;
        if (!passed) {
            return false;
        }
    }
    return true;
}

// Starts the child; it executes argv, or runs `work` when given. For a
// program, a close-on-exec pipe tells whether the execution happened: it
// closes unread on success and carries one byte on failure.
pid_t Start(const CTiedChildOptions& options, const std::function<int()>* work) {
    if (work == nullptr && options.argv.empty()) {
        return -1;
    }
    // Everything the child needs is prepared before fork.
    std::vector<std::string> argvTexts = options.argv;
    std::vector<std::string> envTexts = EditedEnvironment(options.environment);
    std::vector<char*> argv = Pointers(argvTexts);
    std::vector<char*> envp = Pointers(envTexts);
    const char* output = options.outputFile.empty() ? nullptr : options.outputFile.c_str();
    const pid_t parent = getpid();
    int execFds[2] = {-1, -1};
    if (work == nullptr && pipe2(execFds, O_CLOEXEC) != 0) {
        return -1;
    }
    std::fflush(nullptr);  // buffered output is not written twice

    const pid_t pid = fork();
    if (pid == 0) {
        if (SetUpChild(options, parent, output)) {
            // The work runs in this forked copy, so getenv must find the edited variables through
            // environ. _exit skips exit handlers and stdio flushing, so work that prints through
            // stdio has to flush by itself.
            if (work != nullptr) {
                environ = envp.data();
                _exit((*work)());
            }
            execve(argv[0], argv.data(), envp.data());
            const char failed = 1;
            ssize_t ignored = write(execFds[1], &failed, 1);
            (void)ignored;
        }
        _exit(kSetUpFailed);
    }
    if (work != nullptr) {
        return pid;
    }
    // While the parent's own write end is open, the read below could not see the pipe end after a
    // successful execve.
    close(execFds[1]);
    char failed = 0;
    ssize_t n;
    while ((n = read(execFds[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    close(execFds[0]);
    // n is 1 when execve failed; the child is reaped here, since the caller gets no pid to do it
    // with. After a failed fork, pid is -1 and is returned as it is.
    if (pid > 0 && n != 0) {
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MakePipe(int fds[2]) {
    return pipe2(fds, O_CLOEXEC) == 0;
}

}  // namespace

pid_t StartTiedChild(const CTiedChildOptions& options) {
    return Start(options, nullptr);
}

pid_t StartTiedChild(const CTiedChildOptions& options, const std::function<int()>& work) {
    return Start(options, &work);
}

// Looks for the child before the clock, so a time-out of 0 still notices one that has ended. On
// false, `exitCode` is untouched and a child that still runs is left for the caller to reap.
bool WaitForChild(pid_t pid, int timeoutMs, int& exitCode) {
    const int64_t deadline = MonotonicMs() + timeoutMs;
    while (true) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            exitCode = ExitCodeOf(status);
            return true;
        }
        if ((done < 0 && errno != EINTR) || MonotonicMs() >= deadline) {
            return false;
        }
        usleep(kPollStepMs * 1000);
    }
}

int StopChild(pid_t pid, int graceMs) {
    int code = -1;
    kill(pid, SIGTERM);
    if (!WaitForChild(pid, graceMs, code)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        code = -1;
    }
    return code;
}

bool RunProcess(const std::vector<std::string>& argv, const std::string& input,
                CProcessResult& result, int timeoutMs) {
    result = CProcessResult();
    int in[2], out[2], err[2];
    if (!MakePipe(in) || !MakePipe(out) || !MakePipe(err)) {
        return false;
    }
    CTiedChildOptions options;
    options.argv = argv;
    options.stdinFd = in[0];
    options.stdoutFd = out[1];
    options.stderrFd = err[1];
    const pid_t pid = StartTiedChild(options);
    // The child has its copies. Left open here, out[1] and err[1] would keep the reads below from
    // meeting the end of output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid <= 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return false;
    }
    // Inputs are a line or two, well below a pipe's buffer.
    ssize_t ignored = write(in[1], input.data(), input.size());
    (void)ignored;
    close(in[1]);

    // One deadline covers reading and the final wait: with 5000 ms and output that ends after
    // 3000, WaitForChild gets 2000. Both pipes are read in the same loop, because a child that
    // fills a pipe nobody empties would block.
    const int64_t deadline = MonotonicMs() + timeoutMs;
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
    const int64_t left = deadline - MonotonicMs();
    if (!WaitForChild(pid, left > 0 ? static_cast<int>(left) : 0, result.exitCode)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        result.exitCode = -1;
        return false;
    }
    return true;
}

CChildProcess::~CChildProcess() {
    Stop(2000);
}

// Refuses a second child while one is held. Standard output has its own descriptor, so
// `outputFile` receives standard error only.
bool CChildProcess::Start(const std::vector<std::string>& argv, const std::string& errorFile) {
    int out[2];
    if (pid > 0 || !MakePipe(out)) {
        return false;
    }
    CTiedChildOptions options;
    options.argv = argv;
    options.stdoutFd = out[1];
    options.outputFile = errorFile;
    pid = StartTiedChild(options);
    close(out[1]);
    if (pid <= 0) {
        pid = -1;
        close(out[0]);
        return false;
    }
    outFd = out[0];
    return true;
}

// Bytes read past a newline wait in `pending`: a read that brings two and a half lines serves two
// calls, and the half stays until the rest comes. Buffered lines are looked for first, so they are
// returned even with a time-out of 0 or after the output has ended.
bool CChildProcess::ReadLine(std::string& line, int timeoutMs) {
    const int64_t deadline = MonotonicMs() + timeoutMs;
    while (true) {
        const size_t newline = pending.find('\n');
        if (newline != std::string::npos) {
            line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return true;
        }
        const int64_t left = deadline - MonotonicMs();
        if (outFd < 0 || left <= 0) {
            return false;
        }
        pollfd fd = {outFd, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        char buffer[kReadChunk];
        const ssize_t n = read(outFd, buffer, sizeof(buffer));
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
        code = StopChild(pid, graceMs);
        pid = -1;
    }
    Forget();
    return code;
}

bool CChildProcess::Signal(int signalNumber) {
    // The check of pid matters: kill with -1, the value for no child, would signal every process
    // the test may signal.
    return pid > 0 && kill(pid, signalNumber) == 0;
}

// Success drops output not yet read, so lines that matter have to be read before. After a time-out
// the child and its output are kept.
bool CChildProcess::Wait(int timeoutMs, int& exitCode) {
    if (pid <= 0 || !WaitForChild(pid, timeoutMs, exitCode)) {
        return false;
    }
    pid = -1;
    Forget();
    return true;
}

void CChildProcess::Forget() {
    if (outFd >= 0) {
        close(outFd);
        outFd = -1;
    }
    // Left in place, this text would be read as output of the next child.
    pending.clear();
}
