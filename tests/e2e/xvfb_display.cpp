/*
 * Starts a private X server and learns its display number through a pipe. Start hands the write
 * end to the server, reads until a newline and stores the number as the display name; Stop ends
 * the server and reaps it. pid is above zero only while a server is held, so the destructor's Stop
 * does nothing after an earlier one.
 */
#include "tests/e2e/xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

const char kXvfbPath[] = "/usr/bin/Xvfb";
// The descriptor number the server writes its display number to.
constexpr int kDisplayFd = 3;
constexpr int kStartTimeoutMs = 15000;
constexpr int kStopGraceMs = 3000;
constexpr int kPollStepMs = 20;

}  // namespace

CXvfbDisplay::~CXvfbDisplay() {
    Stop();
}

bool CXvfbDisplay::Start() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = "no pipe";
        return false;
    }
    // -noreset: the server stays up between clients (glxinfo ends before the
    // program starts). 24-bit colour, as Mesa's GLX visuals need.
    CTiedChildOptions options;
    options.argv = {kXvfbPath,   "-displayfd", std::to_string(kDisplayFd),
                    "-screen",   "0",          "1280x1024x24",
                    "-nolisten", "tcp",        "-noreset"};
    options.outputFile = "/dev/null";
    options.passFd = fds[1];
    options.passedFd = kDisplayFd;
    pid = StartTiedChild(options);
    // The parent's copy has to go: while it stays open, read would not see end of file if the
    // server died early.
    close(fds[1]);
    if (pid <= 0) {
        pid = -1;
        close(fds[0]);
        error = "cannot start Xvfb";
        return false;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    for (int waited = 0; waited < kStartTimeoutMs; waited += kPollStepMs) {
        pollfd fd = {fds[0], POLLIN, 0};
        // A quiet poll uses up one 20 ms step, so 15000 / 20 allows at most 750 rounds.
        if (poll(&fd, 1, kPollStepMs) <= 0) {
            continue;
        }
        char buffer[32];
        ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n <= 0) {
            break;
        }
        number.append(buffer, static_cast<size_t>(n));
        // The number may arrive in pieces, and the newline marks it complete: 99 and a newline
        // become the name :99.
        if (number.find('\n') != std::string::npos) {
            break;
        }
    }
    close(fds[0]);
    size_t end = number.find('\n');
    if (end == std::string::npos || end == 0) {
        error = "Xvfb reported no display number";
        Stop();
        return false;
    }
    name = ":" + number.substr(0, end);
    return true;
}

void CXvfbDisplay::Stop() {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    int ignored = 0;
    if (!WaitForChild(pid, kStopGraceMs, ignored)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}
