/*
 * Runs the API server binary as a child process on a database of its own and gives tests what they
 * need to reach it. The constructor drives the whole set-up: temporary folder, database,
 * application key and secret, account, then the serving process, whose first output line yields
 * the URL and port. A failing step stores its message and leaves the object not ready. One-shot
 * commands and the long-running server share the database path and the hash count, so both must be
 * set before the first command. Reports and the log are read straight from their files, without
 * asking the server.
 */
#include "tests/support/reference_server.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/slow_build.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kCommandTimeoutMs = ScaledMs(30000);
// These only bound a broken start, stop or a locked database.
constexpr int kStartTimeoutMs = ScaledMs(30000);
constexpr int kStopGraceMs = ScaledMs(5000);
constexpr int kBusyTimeoutMs = ScaledMs(5000);
const char kApiPath[] = "/api/";

// "key: ABC" -> "ABC" for the line that starts with `label`.
std::string ValueAfter(const std::string& text, const std::string& label) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, label.size(), label) == 0) {
            return line.substr(label.size());
        }
    }
    // A missing line and a label with nothing behind it look alike to the caller; SetUp rejects
    // both.
    return std::string();
}

}  // namespace

std::string CReferenceServer::BinaryPath() {
    return GLOAMTEST_APISERVER_PATH;
}

CReferenceServer::CReferenceServer(const CReferenceServerOptions& options) {
    ready = SetUp(options);
}

// The server is stopped first, so that it no longer uses the files when the folder goes. The
// error_code overload keeps a failed removal from throwing out of the destructor.
CReferenceServer::~CReferenceServer() {
    process.Stop(kStopGraceMs);
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

bool CReferenceServer::Fail(const std::string& what) {
    error = what;
    return false;
}

// The return value does not cover the command's own outcome, so callers check exitCode as well.
// For {"init"} the command line becomes: binary, init, --db, folder/api.db.
bool CReferenceServer::RunCommand(const std::vector<std::string>& args, const std::string& input,
                                  CProcessResult& result) const {
    std::vector<std::string> argv = {BinaryPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!args.empty() && (args[0] == "add-account" || args[0] == "set-admin-password")) {
        argv.insert(argv.end(), {"--hash-iterations", std::to_string(hashIterations)});
    }
    argv.push_back("--db");
    argv.push_back(databasePath);
    return RunProcess(argv, input, result, kCommandTimeoutMs);
}

// The password travels on standard input, ended by a newline, and so stays out of the argument
// list.
bool CReferenceServer::AddAccount(const std::string& userName, const std::string& userPassword) {
    CProcessResult result;
    return RunCommand({"add-account", "--user", userName}, userPassword + "\n", result) &&
           result.exitCode == 0;
}

bool CReferenceServer::SetUp(const CReferenceServerOptions& options) {
    serveOptions = options;
    hashIterations = options.hashIterations;
    folder = MakeTempFolder("gloamtest-api");
    if (folder.empty()) {
        return Fail("cannot create a temporary folder");
    }
    databasePath = folder + "/api.db";
    logPath = folder + "/server.log";

    CProcessResult result;
    if (!RunCommand({"init"}, "", result) || result.exitCode != 0) {
        return Fail("init failed: " + result.err);
    }
    if (!RunCommand({"add-app", "--name", "tests"}, "", result) || result.exitCode != 0) {
        return Fail("add-app failed: " + result.err);
    }
    appKey = ValueAfter(result.out, "key: ");
    secret = ValueAfter(result.out, "secret: ");
    if (appKey.empty() || secret.empty()) {
        return Fail("add-app printed no key and secret");
    }
    if (!AddAccount(user, password)) {
        return Fail("add-account failed");
    }

    return Serve();
}

bool CReferenceServer::Restart() {
    process.Stop(kStopGraceMs);
    ready = Serve();
    return ready;
}

bool CReferenceServer::Serve() {
    // Port 0 lets the system choose a free port, so the number is known only from the line the
    // server prints, and a restart can change it.
    std::vector<std::string> argv = {BinaryPath(),
                                     "serve",
                                     "--db",
                                     databasePath,
                                     "--port",
                                     "0",
                                     "--window",
                                     std::to_string(serveOptions.windowSeconds),
                                     "--clock-offset",
                                     std::to_string(serveOptions.clockOffset),
                                     "--hash-iterations",
                                     std::to_string(hashIterations)};
    if (serveOptions.tlsCertificate) {
        const CTestCertificates& certificates = CTestCertificates::Shared();
        argv.insert(argv.end(),
                    {"--tls-cert", certificates.CertificateFile(*serveOptions.tlsCertificate),
                     "--tls-key", certificates.KeyFile(*serveOptions.tlsCertificate)});
    }
    if (serveOptions.maxConnections > 0) {
        argv.insert(argv.end(), {"--max-connections", std::to_string(serveOptions.maxConnections)});
    }
    if (serveOptions.keepAliveSeconds > 0) {
        argv.insert(argv.end(),
                    {"--keep-alive-seconds", std::to_string(serveOptions.keepAliveSeconds)});
    }
    if (serveOptions.maxConnectionsPerAddress > 0) {
        argv.insert(argv.end(), {"--max-connections-per-address",
                                 std::to_string(serveOptions.maxConnectionsPerAddress)});
    }
    for (const std::string& proxy : serveOptions.trustedProxies) {
        argv.insert(argv.end(), {"--trusted-proxy", proxy});
    }
    if (!process.Start(argv, logPath)) {
        return Fail("cannot start the server");
    }
    std::string line;
    if (!process.ReadLine(line, kStartTimeoutMs)) {
        return Fail("the server did not report its address: " + Log());
    }
    const std::string prefix = "listening on ";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return Fail("unexpected first line: " + line);
    }
    baseUrl = line.substr(prefix.size());
    size_t colon = baseUrl.rfind(':');
    port = colon == std::string::npos ? 0 : std::atoi(baseUrl.c_str() + colon + 1);
    if (port <= 0) {
        return Fail("no port in: " + line);
    }
    // Certificates other than the IP address one are reached by name, so the host becomes
    // localhost while the port stays.
    if (serveOptions.tlsCertificate && *serveOptions.tlsCertificate != ETestCertificate::kIp) {
        baseUrl = "https://localhost:" + std::to_string(port) + kApiPath;
    }
    return true;
}

std::vector<CReportRow> CReferenceServer::Reports() const {
    std::vector<CReportRow> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite may hand out a handle even when opening fails, so it is closed here too; closing
        // null does nothing.
        sqlite3_close(db);
        return rows;
    }
    // The server may be writing at the same moment; a locked database is retried for this long
    // instead of failing at once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_stmt* stmt = nullptr;
    const char* sql =
        "SELECT reports.id, accounts.user_name, reports.received_at, reports.document "
        "FROM reports JOIN accounts ON accounts.id = reports.account_id ORDER BY reports.id";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            CReportRow row;
            row.id = sqlite3_column_int64(stmt, 0);
            // Read as a blob with its byte count, so zero bytes inside survive. The pointer is
            // null for NULL and for an empty value, and the field then stays empty.
            const void* userName = sqlite3_column_blob(stmt, 1);
            if (userName) {
                row.userName.assign(static_cast<const char*>(userName),
                                    sqlite3_column_bytes(stmt, 1));
            }
            row.receivedAt = sqlite3_column_int64(stmt, 2);
            const void* document = sqlite3_column_blob(stmt, 3);
            if (document) {
                row.document.assign(static_cast<const char*>(document),
                                    sqlite3_column_bytes(stmt, 3));
            }
            rows.push_back(row);
        }
    }
    // The statement must go before the database, which sqlite3_close would otherwise refuse to
    // close. It is still null if preparing failed, and finalizing null does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

std::string CReferenceServer::Log() const {
    std::ifstream file(logPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
