// The real reference web API server for tests: started from its built binary
// in a fresh temporary folder with a new database, one application and one
// account, listening on a free loopback port. The destructor stops it and
// removes the folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_certificates.h"

// PBKDF2 rounds of the test servers' password hashes: the server's least,
// so that a sign-in costs next to nothing however slow the build or busy the
// machine. Tests of the hash cost itself name the production count.
constexpr int kTestHashIterations = 1000;

struct CReferenceServerOptions {
    // Seconds added to the server's clock (positive: the server runs ahead).
    int64_t clockOffset = 0;
    // Accepted distance between a request's timestamp and the server's clock.
    int64_t windowSeconds = 300;
    // When set, the server speaks HTTPS with this certificate of
    // CTestCertificates::Shared() (whose CaFile() is the trust anchor).
    std::optional<ETestCertificate> tlsCertificate;
    // Rounds of the accounts' hashes, and of the server's check of an
    // unknown user name.
    int hashIterations = kTestHashIterations;
    // Open connections in all and from one client address; 0: the
    // server's default.
    int maxConnections = 0;
    int maxConnectionsPerAddress = 0;
    // How long a kept-alive connection may idle; 0: the server's default.
    int keepAliveSeconds = 0;
    // Proxies (--trusted-proxy) whose X-Forwarded-For names the client.
    std::vector<std::string> trustedProxies;
};

struct CReportRow {
    int64_t id = 0;
    std::string userName;
    int64_t receivedAt = 0;
    std::string document;  // as stored, byte for byte
};

class CReferenceServer {
  public:
    explicit CReferenceServer(const CReferenceServerOptions& options = CReferenceServerOptions());
    ~CReferenceServer();
    CReferenceServer(const CReferenceServer&) = delete;
    CReferenceServer& operator=(const CReferenceServer&) = delete;

    // False when set-up failed; Error() then says which step.
    bool Ready() const { return ready; }
    const std::string& Error() const { return error; }

    // "http://127.0.0.1:PORT/api/"; over HTTPS with the name the kind of
    // certificate is meant to be reached by: "https://127.0.0.1:PORT/api/"
    // for the IP address one, "https://localhost:PORT/api/" for the others.
    const std::string& BaseUrl() const { return baseUrl; }
    int Port() const { return port; }
    const std::string& AppKey() const { return appKey; }
    const std::string& Secret() const { return secret; }
    const std::string& User() const { return user; }
    const std::string& Password() const { return password; }
    const std::string& Folder() const { return folder; }
    const std::string& DatabasePath() const { return databasePath; }

    // Stops the server and starts it again on the same database (on
    // another port: Port() and BaseUrl() follow); false when it does not
    // come up, with Error().
    bool Restart();

    // Adds another account through the server's own command.
    bool AddAccount(const std::string& userName, const std::string& userPassword);
    // Runs one of the server's commands (`args` without the program path)
    // on this server's database, with `input` on its standard input; a
    // command that hashes a password hashes it with the server's count.
    bool RunCommand(const std::vector<std::string>& args, const std::string& input,
                    CProcessResult& result) const;
    // The stored reports, oldest first, read straight from the database.
    std::vector<CReportRow> Reports() const;
    // Everything the server has written to its standard error (the request log).
    std::string Log() const;

    // Path of the server binary under test.
    static std::string BinaryPath();

  private:
    bool SetUp(const CReferenceServerOptions& options);
    // Starts `serve` and reads the address it listens on.
    bool Serve();
    bool Fail(const std::string& what);

    CChildProcess process;
    CReferenceServerOptions serveOptions;
    int hashIterations = kTestHashIterations;
    bool ready = false;
    std::string error;
    std::string folder;
    std::string databasePath;
    std::string logPath;
    std::string baseUrl;
    int port = 0;
    std::string appKey;
    std::string secret;
    std::string user = "tester";
    std::string password = "correct horse battery staple";
};
