#include <termios.h>
#include <unistd.h>

#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "apiserver/commands.h"
#include "apiserver/report_judging.h"
#include "apiserver/signin/password_hash.h"
#include "apiserver/signin/secure_random.h"
#include "apiserver/store/api_database.h"
#include "apiserver/web/utc_time.h"
#include "util/printable_text.h"

namespace {

// Application keys and signing secrets are 27 letters and digits, the form
// the client's settings expect.
constexpr size_t kCredentialLength = 27;

// The reports of an older layout are judged before any command runs, with
// the server log's progress lines.
bool FinishJudging(CApiDatabase& db) {
    CReportJudging judging(db, static_cast<size_t>(kDefaultJudgeBatch),
                           [](const std::string& line) {
                               std::cerr << UtcTime(std::time(nullptr)) << " " << line << std::endl;
                           });
    return judging.Finish();
}

bool OpenExisting(const CServerOptions& options, CApiDatabase& db) {
    if (!db.Open(options.database) || !FinishJudging(db)) {
        std::cerr << "gloamtest-apiserver: " << db.LastError() << "\n";
        return false;
    }
    return true;
}

// Reads one line from standard input without echoing it when it is a
// terminal, so the password never shows on screen or on a command line.
bool ReadPassword(std::string& password) {
    bool terminal = isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal) {
        std::cerr << "Password: " << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    bool ok = static_cast<bool>(std::getline(std::cin, password));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << "\n";
    }
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    return ok;
}

}  // namespace

int RunInit(const CServerOptions& options) {
    CApiDatabase db;
    if (!db.Create(options.database) || !FinishJudging(db)) {
        std::cerr << "gloamtest-apiserver: " << db.LastError() << "\n";
        return kExitFailure;
    }
    std::cout << "database ready: " << options.database << "\n";
    return 0;
}

int RunAddApplication(const CServerOptions& options) {
    CApiDatabase db;
    if (!OpenExisting(options, db)) {
        return kExitFailure;
    }
    std::string key;
    std::string secret;
    if (!SecureRandomAlnum(kCredentialLength, key) ||
        !SecureRandomAlnum(kCredentialLength, secret)) {
        std::cerr << "gloamtest-apiserver: the random generator failed\n";
        return kExitFailure;
    }
    if (!db.AddApplication(options.applicationName, key, secret)) {
        std::cerr << "gloamtest-apiserver: " << db.LastError() << "\n";
        return kExitFailure;
    }
    // The operator hands these two to the client's settings; they are shown
    // this once and never logged.
    std::cout << "key: " << key << "\nsecret: " << secret << "\n";
    return 0;
}

// Reads a password from standard input and hashes it with `iterations`
// rounds; false (with a message) when there is none or the hash fails.
bool ReadPasswordHash(int iterations, CPasswordHash& hash) {
    std::string password;
    if (!ReadPassword(password) || password.empty()) {
        std::cerr << "gloamtest-apiserver: no password on standard input\n";
        return false;
    }
    if (!HashPassword(password, iterations, hash)) {
        std::cerr << "gloamtest-apiserver: cannot hash the password\n";
        return false;
    }
    return true;
}

int RunAddAccount(const CServerOptions& options) {
    CApiDatabase db;
    CPasswordHash hash;
    if (!OpenExisting(options, db) || !ReadPasswordHash(options.hashIterations, hash)) {
        return kExitFailure;
    }
    if (!db.AddAccount(options.userName, hash)) {
        std::cerr << "gloamtest-apiserver: " << db.LastError() << "\n";
        return kExitFailure;
    }
    std::cout << "account added: " << options.userName << "\n";
    return 0;
}

int RunSetAdminPassword(const CServerOptions& options) {
    CApiDatabase db;
    CPasswordHash hash;
    if (!OpenExisting(options, db) || !ReadPasswordHash(options.hashIterations, hash)) {
        return kExitFailure;
    }
    if (!db.SetAdminPassword(hash)) {
        std::cerr << "gloamtest-apiserver: " << db.LastError() << "\n";
        return kExitFailure;
    }
    std::cout << "studio page password set\n";
    return 0;
}

int RunListReports(const CServerOptions& options) {
    CApiDatabase db;
    std::vector<CStoredReport> reports;
    if (!OpenExisting(options, db)) {
        return kExitFailure;
    }
    if (!db.ListReports(reports)) {
        std::cerr << "gloamtest-apiserver: " << db.LastError() << "\n";
        return kExitFailure;
    }
    // Stored documents come from the network: control bytes are shown
    // escaped, so that printing them cannot drive the terminal.
    for (const CStoredReport& report : reports) {
        std::cout << "report " << report.id << " " << UtcTime(report.receivedAt)
                  << " user=" << Printable(report.userName)
                  << " app=" << Printable(report.applicationName) << " verdict=\"" << report.verdict
                  << "\" rows=" << report.rowOutcomes << "\n"
                  << Printable(report.document) << "\n";
    }
    std::cout << reports.size() << " report(s)\n";
    return 0;
}
