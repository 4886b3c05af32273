/*
 * Points descriptor 1 at standard error for an object's lifetime, flushing stdio before each
 * switch so that buffered text reaches the stream it was written for.
 */
#include <unistd.h>

#include <cstdio>

#include "platform/console.h"

void AttachParentConsole() {
    // A POSIX program always has its parent's standard streams.
}

CStandardOutputToError::CStandardOutputToError() {
    std::fflush(stdout);
    saved = dup(STDOUT_FILENO);
    if (saved >= 0 && dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        close(saved);
        saved = -1;
    }
}

CStandardOutputToError::~CStandardOutputToError() {
    if (saved < 0) {
        return;
    }
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
}
