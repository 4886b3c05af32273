// TLS on a connected socket of socket.h, for https URLs, so that the HTTP
// client never includes a TLS header. The server's certificate chain is
// checked against the system's trust anchors (plus an optional extra CA
// file), and its names against the host the URL named; TLS 1.2 or newer.
#pragma once

#include <string>

#include "platform/socket.h"

namespace platform {

// One TLS connection; owned by the caller from StartTls until EndTls.
struct TlsSession;

enum class TlsResult {
    kEstablished,
    kUntrusted,         // the chain does not end at a trusted anchor
    kWrongName,         // the certificate names other hosts
    kExpired,           // past its end of validity
    kNotYetValid,       // before its start of validity
    kHandshakeFailed,   // not TLS, too old a version, or no common cipher
    kTimedOut,          // the handshake stalled for `timeLimit`
    kConnectionLost,    // closed or reset during the handshake
    kCaFileUnreadable,  // the extra CA file is missing or holds no certificate
    kCancelled,         // the cancel signal was raised during the handshake
};

// Runs the client handshake on `socket` (connected; it stays owned by the
// caller) for `hostName`, a DNS name or an IP address literal, which is both
// sent as the server name indication (names only) and checked against the
// certificate. `caFile`, when not empty, names a PEM file of further trust
// anchors. Nothing of the caller's goes over the wire before the handshake
// and the checks have succeeded. `session` is set only on kEstablished.
// `cancel`, when given, ends the handshake's waits (see socket.h).
TlsResult StartTls(SocketHandle socket, const std::string& hostName, const std::string& caFile,
                   int timeLimit, TlsSession*& session, const CancelSignal* cancel = nullptr);

// Frees the session without close_notify, as before a reset.
void AbandonTls(TlsSession* session);

// The socket.h conventions: byte counts, 0 for the peer's orderly end of
// TLS (its close_notify), kSocketError or kSocketTimedOut. A TCP close
// without close_notify counts as an error, since it may cut a body short.
// kSocketCancelled when `cancel` was raised.
int TlsSend(TlsSession* session, const void* data, int length, int timeLimit,
            const CancelSignal* cancel = nullptr);
int TlsReceive(TlsSession* session, void* buffer, int size, int timeLimit,
               const CancelSignal* cancel = nullptr);

// Says goodbye (close_notify, without waiting) and frees the session; the
// socket stays open for CloseSocket. Null is allowed.
void EndTls(TlsSession* session);

}  // namespace platform
