/*
 * Gives sign-in tests a web API server's address and credentials, and reads the accounts outside
 * ASCII from a tab-separated file. On Windows the constructor copies the details of running
 * servers from a fixture file; elsewhere it starts a server, adds the accounts and then fills in
 * the target. Failures end up in the error text, so a test must check Ready() before it uses
 * Target().
 */
#include "tests/app/sign_in_servers.h"

#include <fstream>

#ifdef _WIN32
#include "tests/support/reference_fixture.h"
#else
#include "tests/support/reference_server.h"
#include "tests/support/test_certificates.h"
#endif

std::vector<SAccount> ReadNonAsciiAccounts() {
    // What, user name and password per line, separated by tabs; '#' starts
    // a comment line.
    std::vector<SAccount> accounts;
    std::ifstream in(GLOAMTEST_NON_ASCII_ACCOUNTS_FILE, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        const size_t first = line.find('\t');
        // With no first tab, second is npos as well, so a line with fewer than two tabs is
        // skipped; further tabs stay in the password.
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (line.empty() || line[0] == '#' || second == std::string::npos) {
            continue;
        }
        accounts.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                            line.substr(second + 1)});
    }
    return accounts;
}

#ifdef _WIN32

// The fixture made the accounts from the same file with add-account.
CSignInServers::CSignInServers(EKind kind) {
    std::map<std::string, std::string> fixture =
        ReadReferenceFixture(GLOAMTEST_REFERENCE_FIXTURE_FILE);
    target.baseUrl = fixture[kind == EKind::kHttps ? "URL_TLS" : "URL"];
    target.appKey = fixture["KEY"];
    target.secret = fixture["SECRET"];
    target.user = fixture["USER"];
    target.password = fixture["PASSWORD"];
    if (kind == EKind::kHttps) {
        target.caFile = fixture["CA_FILE"];
    }
    if (target.baseUrl.empty()) {
        error = "no servers in " GLOAMTEST_REFERENCE_FIXTURE_FILE;
    }
}

#else

CSignInServers::CSignInServers(EKind kind) {
    CReferenceServerOptions options;
    if (kind == EKind::kHttps) {
        options.tlsCertificate = ETestCertificate::kGood;
        target.caFile = CTestCertificates::Shared().CaFile();
    }
    server = std::make_unique<CReferenceServer>(options);
    if (!server->Ready()) {
        error = server->Error();
        return;
    }
    // Accounts can be added only once the server is ready, hence the return above.
    for (const SAccount& account : ReadNonAsciiAccounts()) {
        if (!server->AddAccount(account.user, account.password)) {
            error = "add-account failed for the " + account.what;
        }
    }
    target.baseUrl = server->BaseUrl();
    target.appKey = server->AppKey();
    target.secret = server->Secret();
    target.user = server->User();
    target.password = server->Password();
}

#endif

// Defined here because unique_ptr needs the complete CReferenceServer to delete it, and the header
// only declares that class.
CSignInServers::~CSignInServers() = default;
