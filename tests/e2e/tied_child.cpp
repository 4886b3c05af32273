/*
 * Forks a child, ties its life to the parent's, redirects its standard streams and replaces it
 * with the requested program. The strings and pointer arrays are built in the parent and used by
 * the child after fork. From then on the child reports a failed step only through its exit status,
 * so a positive pid does not prove that the program ran.
 */
#include "tests/e2e/tied_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kExecFailed = 127;

// The pointers refer into `texts`, which must stay alive and unchanged until execve; the closing
// null is the end mark execve needs.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(&text[0]);
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

pid_t StartTiedChild(const CTiedChildSpec& spec) {
    if (spec.argv.empty()) {
        return -1;
    }
    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> argvTexts = spec.argv;
    std::vector<std::string> envTexts = spec.env;
    std::vector<char*> argv = Pointers(argvTexts);
    std::vector<char*> envp = Pointers(envTexts);
    const char* output = spec.outputFile.empty() ? "/dev/null" : spec.outputFile.c_str();
    const pid_t parent = getpid();

    pid_t pid = fork();
    if (pid != 0) {
        return pid;  // the parent, or -1
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(kExecFailed);  // the parent died before the line above
    }
    int in = open("/dev/null", O_RDONLY);
    int out = open(output, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
        dup2(out, STDERR_FILENO) < 0) {
        // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would
        // run and flush a second time.
        _exit(kExecFailed);
    }
    if (spec.passFd >= 0) {
        // dup2 onto itself would keep the close-on-exec flag.
        bool passed = spec.passFd == spec.passedFd
                          ? fcntl(spec.passFd, F_SETFD, 0) == 0
                          : dup2(spec.passFd, spec.passedFd) == spec.passedFd;
        if (!passed) {
            _exit(kExecFailed);
        }
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(kExecFailed);
}
