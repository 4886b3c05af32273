// The OpenSSL binding's session and handshake, shared by the client side
// (openssl_tls.cpp) and the test servers' side (testing/openssl_tls_server.cpp),
// which must not ship in the program.
#pragma once

#include <openssl/ssl.h>

#include "platform/tls.h"

namespace platform {

struct TlsSession {
    SSL* ssl = nullptr;
    SocketHandle socket = kInvalidSocket;
    int timeLimit = kNoTimeLimit;          // of the SSL call in progress
    const CancelSignal* cancel = nullptr;  // of the SSL call in progress
    bool timedOut = false;                 // the last transfer ran out of time
    bool cancelled = false;                // the last transfer was cancelled
    bool broken = false;           // a fatal error: no close_notify may follow
};

// A session on `socket` under `context` (whose reference it takes over);
// null when OpenSSL cannot make one.
TlsSession* NewTlsSession(SSL_CTX* context, SocketHandle socket, int timeLimit);

// Runs the handshake (`handshake` is SSL_connect or SSL_accept); frees the
// session when it fails, else hands it over in `session`.
TlsResult RunTlsHandshake(TlsSession* started, int (*handshake)(SSL*), TlsSession*& session);

}  // namespace platform
