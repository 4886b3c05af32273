// The one way tests start child processes: descriptors, environment edits,
// a program that cannot run, and a child working in-process.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/slow_build.h"

namespace {

constexpr int kTimeoutMs = ScaledMs(30000);

// The child echoes its input on one stream, writes other text to the second and ends with 3, so
// swapped pipes or a lost exit status would show.
TEST(ChildProcessTest, RunProcessFeedsInputAndCollectsBothStreams) {
    CProcessResult result;
    ASSERT_TRUE(RunProcess({"/bin/sh", "-c", "read line; echo \"out:$line\"; echo err >&2; exit 3"},
                           "hello\n", result, kTimeoutMs));
    EXPECT_EQ(result.out, "out:hello\n");
    EXPECT_EQ(result.err, "err\n");
    EXPECT_EQ(result.exitCode, 3);
}

// The failed execve has to reach the caller through the plain start, RunProcess and CChildProcess
// alike.
TEST(ChildProcessTest, AProgramThatCannotRunIsNotStarted) {
    CTiedChildOptions options;
    options.argv = {"/nonexistent/program"};
    EXPECT_EQ(StartTiedChild(options), -1);
    CProcessResult result;
    EXPECT_FALSE(RunProcess({"/nonexistent/program"}, "", result, kTimeoutMs));
    CChildProcess child;
    EXPECT_FALSE(child.Start({"/nonexistent/program"}, "/dev/null"));
}

TEST(ChildProcessTest, EnvironmentEditsApplyToTheChildOnly) {
    CScopedEnv kept("GLOAMTEST_CHILD_KEPT", "kept");
    CScopedEnv removed("GLOAMTEST_CHILD_REMOVED", "present");
    CScopedEnv replaced("GLOAMTEST_CHILD_REPLACED", "old");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    CTiedChildOptions options;
    // `${NAME-unset}` prints "unset" only when the variable is absent, not when it is empty, so
    // the second field tells removal from blanking.
    options.argv = {"/bin/sh", "-c",
                    "echo \"$GLOAMTEST_CHILD_KEPT,${GLOAMTEST_CHILD_REMOVED-unset},"
                    "$GLOAMTEST_CHILD_REPLACED,$GLOAMTEST_CHILD_ADDED\""};
    options.environment.unset = {"GLOAMTEST_CHILD_REMOVED"};
    options.environment.set = {{"GLOAMTEST_CHILD_REPLACED", "new"},
                               {"GLOAMTEST_CHILD_ADDED", "added"}};
    options.stdoutFd = out[1];
    const pid_t pid = StartTiedChild(options);
    // The parent's copy of the write end must be closed, or the read loop below would wait forever
    // for the end of the output.
    close(out[1]);
    ASSERT_GT(pid, 0);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int code = -1;
    ASSERT_TRUE(WaitForChild(pid, kTimeoutMs, code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, "kept,unset,new,added\n");
    // The edits were made on a copy, so the test's own variables keep their values.
    EXPECT_STREQ(std::getenv("GLOAMTEST_CHILD_REMOVED"), "present");
    EXPECT_STREQ(std::getenv("GLOAMTEST_CHILD_REPLACED"), "old");
}

TEST(ChildProcessTest, WorkRunsInTheChildWithItsEnvironment) {
    CTiedChildOptions options;
    options.environment.set = {{"GLOAMTEST_CHILD_WORK", "7"}};
    // The callable's result becomes the exit status: 7 when the child sees the edited variable, 1
    // when it is missing.
    const pid_t pid = StartTiedChild(options, [] {
        const char* value = std::getenv("GLOAMTEST_CHILD_WORK");
        return value != nullptr ? std::atoi(value) : 1;
    });
    ASSERT_GT(pid, 0);
    int code = -1;
    ASSERT_TRUE(WaitForChild(pid, kTimeoutMs, code));
    EXPECT_EQ(code, 7);
    // `environ` is replaced after the fork, in the child's memory only.
    EXPECT_EQ(std::getenv("GLOAMTEST_CHILD_WORK"), nullptr);
}

TEST(ChildProcessTest, StopEndsAChildThatWouldRunOn) {
    CChildProcess child;
    // `exec` replaces the shell with sleep, so SIGTERM reaches the sleeping process itself and no
    // grandchild is left. Waiting for "ready" proves that the program was running before Stop.
    ASSERT_TRUE(child.Start({"/bin/sh", "-c", "echo ready; exec sleep 600"}, "/dev/null"));
    std::string line;
    ASSERT_TRUE(child.ReadLine(line, kTimeoutMs));
    EXPECT_EQ(line, "ready");
    EXPECT_EQ(child.Stop(kTimeoutMs), -1);  // ended by SIGTERM
    EXPECT_FALSE(child.Running());
}

}  // namespace
