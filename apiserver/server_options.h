// The server's command line: one command, then its options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apiserver/signin/password_hash.h"

constexpr int kDefaultPort = 8080;
constexpr int64_t kDefaultWindowSeconds = 300;
constexpr int64_t kDefaultStopGraceSeconds = 10;
constexpr int64_t kDefaultKeepAliveSeconds = 5;
constexpr int64_t kDefaultMaxConnections = 512;
constexpr int64_t kDefaultMaxConnectionsPerAddress = 32;
constexpr int64_t kDefaultJudgeBatch = 500;

struct CServerOptions {
    // "init", "add-app", "add-account", "set-admin-password", "list-reports" or "serve"
    std::string command;
    std::string database;
    std::string host = "127.0.0.1";
    int port = kDefaultPort;  // 0: the system picks a free port
    int64_t windowSeconds = kDefaultWindowSeconds;
    // Added to the server's clock; lets tests run a server whose clock is
    // ahead of or behind the client's.
    int64_t clockOffset = 0;
    // When both are set, "serve" speaks HTTPS with this PEM certificate
    // chain and private key; when neither is, plain HTTP.
    std::string tlsCertificate;
    std::string tlsKey;
    std::string applicationName = "gloamtest";
    std::string userName;
    // Rounds of new password hashes ("add-account", "set-admin-password"),
    // and of the stand-in check that "serve" spends on an unknown user name.
    int hashIterations = kPasswordIterations;
    // How long "serve", stopped by a signal, goes on answering the requests
    // in flight.
    int64_t stopGraceSeconds = kDefaultStopGraceSeconds;
    // How long a kept-alive connection may wait before its next request.
    int64_t keepAliveSeconds = kDefaultKeepAliveSeconds;
    // Open connections "serve" holds in all and from one client address.
    int64_t maxConnections = kDefaultMaxConnections;
    int64_t maxConnectionsPerAddress = kDefaultMaxConnectionsPerAddress;
    // Proxies ("ADDRESS" or "ADDRESS/BITS") whose X-Forwarded-For names
    // the client; not held by the cap per address.
    std::vector<std::string> trustedProxies;
    // Reports per batch of the background judging of an upgraded database's
    // reports, and the batches "serve" judges before it leaves the rest to
    // its next start (0: all; for tests).
    int64_t judgeBatch = kDefaultJudgeBatch;
    int64_t judgeBatches = 0;
};

// Fills `out` from the arguments after the program name. False with a
// message in `error` for an unknown command or option, a missing or bad
// value, or an option that the command does not take.
bool ParseServerOptions(int argc, const char* const* argv, CServerOptions& out, std::string& error);

std::string ServerUsage();
