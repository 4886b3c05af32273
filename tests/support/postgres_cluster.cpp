/*
 * Builds a throwaway PostgreSQL cluster and controls its server process. The constructor runs
 * Make, which finds the programs, prepares the folder, password and user, runs initdb, starts the
 * server and creates the database, each step needing the ones before it. `server` holds the
 * process id while one is being managed and -1 otherwise; Start and Stop both go by it, and may be
 * called in turn on the same data. The first failure is kept in `error`, which is also what makes
 * Ready() false.
 */
#include "tests/support/postgres_cluster.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/slow_build.h"
#include "tests/support/temp_folder.h"

namespace {

const char kRole[] = "gloamtest";
const char kDatabase[] = "gloamtest";
// Only names the socket file in the cluster's folder.
const char kPort[] = "5432";
constexpr int kToolMs = ScaledMs(120000);
constexpr int kStartMs = ScaledMs(60000);
constexpr int kStopMs = ScaledMs(60000);
constexpr int kPollMs = 50;
// Gives a password of 36 characters, as each byte becomes two hex digits.
constexpr size_t kPasswordBytes = 18;
constexpr size_t kLogTailBytes = 4000;

// Hex digits can stand in the pgpass line unescaped, where ':' and '\\' could not. A short read
// gives the empty string, which Make treats as a failure.
std::string RandomHex(size_t bytes) {
    std::ifstream random("/dev/urandom", std::ios::binary);
    std::string hex;
    const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes && random; ++i) {
        const unsigned char byte = static_cast<unsigned char>(random.get());
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex.size() == bytes * 2 ? hex : std::string();
}

// Where initdb and postgres are: GLOAMTEST_POSTGRES_BINDIR, else what
// libpq's pg_config says (Debian keeps them out of PATH).
std::string FindBinaries() {
    const char* configured = std::getenv("GLOAMTEST_POSTGRES_BINDIR");
    // A configured folder is returned unchecked, so a wrong one shows up when initdb cannot be
    // run. The folder from pg_config is used just when it holds an executable postgres.
    if (configured != nullptr && *configured != '\0') {
        return configured;
    }
    CProcessResult result;
    if (!RunProcess({"/usr/bin/pg_config", "--bindir"}, "", result, kToolMs) ||
        result.exitCode != 0) {
        return "";
    }
    std::string folder = result.out.substr(0, result.out.find('\n'));
    return access((folder + "/postgres").c_str(), X_OK) == 0 ? folder : std::string();
}

// A negative `userId` leaves the file with the current user. libpq ignores a password file that
// group or others can access, hence mode 0600.
bool WriteOwnerOnly(const std::string& path, const std::string& text, int userId, int groupId) {
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        // Buffered text may fail to reach the disk as late as here, so the flush is what tells
        // whether the write worked.
        if (!file.flush()) {
            return false;
        }
    }
    return chmod(path.c_str(), 0600) == 0 &&
           (userId < 0 ||
            chown(path.c_str(), static_cast<uid_t>(userId), static_cast<gid_t>(groupId)) == 0);
}

}  // namespace

CPostgresCluster::CPostgresCluster() {
    if (!Make()) {
        // Start can time out with the process still running, so a failed Make must end it. The
        // folder stays until the destructor.
        Stop();
    }
}

CPostgresCluster::~CPostgresCluster() {
    Stop();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

void CPostgresCluster::Fail(const std::string& what) {
    // Later failures are often consequences of the first, so that one is kept, with the log as it
    // stood then.
    if (error.empty()) {
        error = "PostgreSQL for the test: " + what;
        const std::string log = Log();
        if (!log.empty()) {
            error += "\n--- its log ---\n" + log;
        }
    }
}

std::string CPostgresCluster::Log() const {
    std::ifstream file(folder + "/postgres.log");
    std::stringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    return all.size() > kLogTailBytes ? all.substr(all.size() - kLogTailBytes) : all;
}

std::string CPostgresCluster::Uri() const {
    // The host part before the slash is left empty and the folder goes into the query, because
    // libpq takes a host beginning with '/' as a socket directory.
    return std::string("postgresql://") + kRole + "@/" + kDatabase + "?host=" + folder +
           "&port=" + kPort;
}

bool CPostgresCluster::RunTool(const std::string& program,
                               const std::vector<std::string>& arguments) {
    CTiedChildOptions options;
    options.argv = {binaries + "/" + program};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    // Lets createdb sign in without a prompt and without the password on its command line.
    options.environment.set = {{"PGPASSFILE", PassFile()}};
    options.outputFile = folder + "/postgres.log";
    options.userId = userId;
    options.groupId = groupId;
    const pid_t pid = StartTiedChild(options);
    int exitCode = -1;
    if (pid <= 0) {
        Fail("cannot run " + options.argv[0]);
        return false;
    }
    if (!WaitForChild(pid, kToolMs, exitCode)) {
        // The child is stopped before the failure is recorded, so the log quoted in the error
        // includes its last output.
        StopChild(pid, kStopMs);
        Fail(program + " did not end");
        return false;
    }
    if (exitCode != 0) {
        Fail(program + " failed with exit status " + std::to_string(exitCode));
        return false;
    }
    return true;
}

bool CPostgresCluster::Make() {
    binaries = FindBinaries();
    if (binaries.empty()) {
        Fail(
            "initdb and postgres not found (Debian's postgresql package, installed by "
            "scripts/install-deps, or GLOAMTEST_POSTGRES_BINDIR)");
        return false;
    }
    folder = MakeTempFolder("gloamtest-postgres");
    password = RandomHex(kPasswordBytes);
    if (folder.empty() || password.empty()) {
        Fail("cannot make a folder and a password");
        return false;
    }
    // For other users both ids stay -1 and the programs run as the current user.
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        user = user != nullptr ? user : getpwnam("nobody");
        if (user == nullptr) {
            Fail("running as root, and there is neither a postgres nor a nobody user");
            return false;
        }
        userId = static_cast<int>(user->pw_uid);
        groupId = static_cast<int>(user->pw_gid);
        // That user must own the folder, since initdb creates the data directory in it and the
        // server its socket.
        if (chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0) {
            Fail("cannot hand the folder to the postgres user");
            return false;
        }
    }
    const std::string passwordFile = folder + "/initdb-password";
    // The wildcards stand for host, port and database, so one line serves both createdb's first
    // connection and the tests' own database.
    const std::string passLine = std::string("*:*:*:") + kRole + ":" + password + "\n";
    if (!WriteOwnerOnly(passwordFile, password + "\n", userId, groupId) ||
        !WriteOwnerOnly(PassFile(), passLine, userId, groupId)) {
        Fail("cannot write the password files");
        return false;
    }
    // Password sign-in on the socket too, as for a real deployment.
    const bool made =
        RunTool("initdb", {"-D", folder + "/data", "-U", kRole, "--pwfile=" + passwordFile,
                           "--auth=scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync"});
    // Removed whether or not initdb succeeded; from here on the password is read from the pgpass
    // file.
    std::filesystem::remove(passwordFile);
    // createdb needs a server that answers, so it runs after Start has succeeded. Each step
    // records its own failure, so nothing is added here.
    return made && Start() &&
           RunTool("createdb", {"-h", folder, "-p", kPort, "-U", kRole, kDatabase});
}

bool CPostgresCluster::Start() {
    if (server > 0) {
        return true;
    }
    CTiedChildOptions options;
    options.argv = {binaries + "/postgres", "-D", folder + "/data", "-k", folder, "-p", kPort, "-c",
                    "listen_addresses="};
    options.outputFile = folder + "/postgres.log";
    options.userId = userId;
    options.groupId = groupId;
    server = StartTiedChild(options);
    if (server <= 0) {
        server = -1;
        Fail("cannot run " + options.argv[0]);
        return false;
    }
    // Ready once it answers on its socket; "postgres" needs no password for
    // the check.
    const std::string check = "host=" + folder + " port=" + kPort + " dbname=postgres";
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    // PQping also reports a server that is still starting up, and this loop goes on until it
    // accepts connections.
    while (PQping(check.c_str()) != PQPING_OK) {
        int exitCode = -1;
        if (WaitForChild(server, 0, exitCode)) {
            // The process has been collected and its id may be reused, so it is forgotten before
            // Stop could signal it.
            server = -1;
            Fail("the server ended with exit status " + std::to_string(exitCode));
            return false;
        }
        if (std::chrono::steady_clock::now() > due) {
            // `server` stays set here, so that Stop can still end the slow process.
            Fail("the server did not answer within " + std::to_string(kStartMs / 1000) + " s");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return true;
}

bool CPostgresCluster::Stop() {
    if (server <= 0) {
        return true;
    }
    // SIGINT is PostgreSQL's fast shutdown.
    kill(server, SIGINT);
    int exitCode = -1;
    bool ended = WaitForChild(server, kStopMs, exitCode);
    if (!ended) {
        // The time for a clean shutdown is used up, so StopChild is given no more.
        StopChild(server, 0);
    }
    // Cleared on both paths, so that Start launches a new server on the kept data folder. A forced
    // or failed end shows just in the return value, not in Error().
    server = -1;
    return ended && exitCode == 0;
}
