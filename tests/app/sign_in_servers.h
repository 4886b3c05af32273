// The reference web API servers that the program's in-process tests sign in
// to, in both builds: on Linux servers of the test's own; under Wine the
// Linux build's servers that CTest starts around the Windows tests
// (tests/api/reference-fixture). Their accounts come from the server's
// add-account command either way.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class CReferenceServer;

// An account with a user name and a password outside ASCII, from
// tests/support/non-ascii-accounts.tsv (UTF-8, as add-account got them).
struct SAccount {
    std::string what;
    std::string user;
    std::string password;
};

// Every account of that file; none when it cannot be read.
std::vector<SAccount> ReadNonAsciiAccounts();

// One server as a test signs in to it.
struct SSignInTarget {
    std::string baseUrl;
    std::string appKey;
    std::string secret;
    std::string user;  // an ASCII account of its own
    std::string password;
    std::string caFile;  // over https: the authority of its certificate
};

class CSignInServers {
  public:
    enum class EKind { kHttp, kHttps };
    // A server of `kind` that has the accounts of ReadNonAsciiAccounts()
    // besides its own.
    explicit CSignInServers(EKind kind);
    ~CSignInServers();
    CSignInServers(const CSignInServers&) = delete;
    CSignInServers& operator=(const CSignInServers&) = delete;

    // False when set-up failed; Error() then says why.
    bool Ready() const { return error.empty(); }
    const std::string& Error() const { return error; }
    const SSignInTarget& Target() const { return target; }

  private:
#ifndef _WIN32
    std::unique_ptr<CReferenceServer> server;
#endif
    SSignInTarget target;
    std::string error;
};
