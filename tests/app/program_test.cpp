// The program itself, started as a user starts it: the main window opens
// (also when the key and the secret are missing, which a message explains),
// and closing the window with the close box ends the process. The window
// manager's close request is sent as a WM_DELETE_WINDOW client message, the
// message a close box sends.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "tests/app/scoped_env.h"
#include "tests/app/x11_windows.h"

namespace {

const char* const kMainTitle = "Harrowfield Awesome Duskward Compatibility Checker (tm)";
const char* const kSettingsTitle = "Settings missing";
constexpr int kWindowWaitMs = 20000;
constexpr int kExitWaitMs = 10000;
constexpr int kCloseAttempts = 10;
constexpr int kCloseRetryMs = 500;
constexpr int kPollMs = 50;

// The program in a fresh home folder (no settings file), its standard error
// in a file there.
class ProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.Ok()) << "no X display";
        char folder[] = "/tmp/gloamtest-home-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        home = folder;
        errorFile = home + "/stderr.txt";
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
    }
    // Starts the program with HOME set to the fresh folder, standard error
    // into errorFile. The pid names its windows among those of other tests.
    bool Start() {
        CScopedEnv homeEnv("HOME", home.c_str());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* argv[] = {const_cast<char*>(GLOAMTEST_PROGRAM_PATH), nullptr};
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid = -1;
        }
        return pid > 0;
    }
    // Waits (bounded) for the program to end by itself; its exit code.
    bool Exited(int& code) {
        for (int waited = 0; waited <= kExitWaitMs; waited += kPollMs) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        return false;
    }
    std::string ErrorText() const {
        std::ifstream file(errorFile);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    CX11Windows x;
    std::string home;
    std::string errorFile;
    pid_t pid = -1;
};

const char* const kSecret = "Zz9Yy8Xx7Ww6Vv5Uu4Tt3Ss2Rr1";

TEST_F(ProgramTest, ClosingTheMainWindowEndsTheProgram) {
    CScopedEnv key("GLOAMTEST_APP_KEY", "AbCdEfGhIjKlMnOpQrStUvWxYz1");
    CScopedEnv secret("GLOAMTEST_SIGNING_SECRET", kSecret);
    // Nothing listens there: the clock check of a configured URL fails fast.
    CScopedEnv url("GLOAMTEST_API_URL", "http://127.0.0.1:1/api/");
    ASSERT_TRUE(Start());
    const CX11Windows::WindowId main = x.WaitFor(kMainTitle, pid, kWindowWaitMs);
    ASSERT_NE(main, 0u) << ErrorText();
    int width = 0;
    int height = 0;
    ASSERT_TRUE(x.Size(main, width, height));
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 145);
    // With both settings present no explanation comes up.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(x.Find(kSettingsTitle, pid), 0u);

    x.RequestClose(main);
    int code = -1;
    ASSERT_TRUE(Exited(code)) << "the program did not end after its window closed";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ErrorText().find(kSecret), std::string::npos);
}

TEST_F(ProgramTest, MissingKeyAndSecretAreExplainedAndTheWindowStillOpens) {
    CScopedEnv key("GLOAMTEST_APP_KEY", nullptr);
    CScopedEnv secret("GLOAMTEST_SIGNING_SECRET", nullptr);
    CScopedEnv url("GLOAMTEST_API_URL", "http://127.0.0.1:1/api/");
    ASSERT_TRUE(Start());
    const CX11Windows::WindowId main = x.WaitFor(kMainTitle, pid, kWindowWaitMs);
    ASSERT_NE(main, 0u) << ErrorText();
    const CX11Windows::WindowId message = x.WaitFor(kSettingsTitle, pid, kWindowWaitMs);
    ASSERT_NE(message, 0u) << ErrorText();
    const std::string errors = ErrorText();
    EXPECT_NE(errors.find("application key"), std::string::npos) << errors;
    EXPECT_NE(errors.find("signing secret"), std::string::npos) << errors;
    EXPECT_NE(errors.find("GLOAMTEST_APP_KEY"), std::string::npos) << errors;
    EXPECT_NE(errors.find(home + "/.config/gloamtest/gloamtest.conf"), std::string::npos) << errors;

    // The explanation is dismissed, then the program closes as usual.
    x.RequestClose(message);
    EXPECT_TRUE(x.WaitGone(kSettingsTitle, pid, kWindowWaitMs));
    // The main window takes input again once the message's modal loop has
    // returned, a moment after the message window went away: ask again
    // until it goes.
    for (int attempt = 0; attempt < kCloseAttempts; ++attempt) {
        x.RequestClose(main);
        if (x.WaitGone(kMainTitle, pid, kCloseRetryMs)) {
            break;
        }
    }
    int code = -1;
    ASSERT_TRUE(Exited(code)) << "the program did not end after its window closed";
    EXPECT_EQ(code, 0);
}

}  // namespace
