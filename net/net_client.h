// One blocking TCP connection at a time, optionally under TLS, plus the process-wide cache of the
// address that last accepted a connection for each host and port, so that
// later connections to the same server skip name resolution.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "net/deadline.h"
#include "net/http_failure.h"
#include "platform/socket.h"
#include "platform/tls.h"

// Key: (host text, port text), compared byte-wise; the port text is decimal.
using AddressCacheKey = std::pair<std::string, std::string>;
// Each value is a single owned address.
extern std::map<AddressCacheKey, platform::SocketAddress> addressCache;

// Bracket all network use of the process. StopNetworking also empties
// addressCache.
bool StartNetworking();
void StopNetworking();

class CNetClient {
  public:
    CNetClient() = default;
    CNetClient(const CNetClient&) = delete;
    CNetClient& operator=(const CNetClient&) = delete;
    virtual ~CNetClient();

    // Closes any previous connection, then connects to host:port, trying the
    // cached address first and resolving the name when that fails. Each
    // address gets `limits.connectMs` (within the deadline).
    virtual bool Connect(const std::string& host, uint16_t port);
    virtual void Close();
    // Turns the connection into a TLS one for `hostName`, verified against
    // the system's trust anchors and `caFile` (when not empty); the
    // handshake's reads and writes get `limits.idleMs` each. False, with
    // the connection closed and `failure` saying why, when it fails.
    bool StartTls(const std::string& hostName, const std::string& caFile);

    // One send call: the bytes accepted, or -1 on error or when nothing fit
    // within `limits.idleMs`.
    int32_t Send(const void* data, int32_t length);
    // Sends everything; `length` returns the bytes actually sent. False only
    // when a send failed.
    bool SendAll(const void* data, int32_t& length);
    // One receive call: the byte count, 0 when the peer has closed, -1 on
    // error or when nothing arrived within `limits.idleMs`. The buffer is
    // not terminated.
    int32_t Receive(void* buffer, int32_t size);

    bool IsConnected() const { return socket != platform::kInvalidSocket; }
    // Closes this connection and takes over `other`'s, leaving it without one.
    void Adopt(CNetClient& other);

    platform::SocketHandle socket = platform::kInvalidSocket;
    platform::TlsSession* tls = nullptr;  // set while the connection speaks TLS
    CTimeLimits limits;
    // Bounds every wait besides its own limit (kOutOfTime when it ends one).
    CDeadline deadline;
    // Ends every wait at once when raised (kCancelled); owned by the caller.
    const platform::CancelSignal* cancel = nullptr;
    // Why the last Connect, Send or Receive failed; kNone after a success.
    EHttpFailure failure = EHttpFailure::kNone;

  private:
    platform::ConnectResult ConnectTo(const platform::SocketAddress& address);
    // The byte count, or -1 with `failure` set from a socket.h result;
    // `cutByDeadline`: the wait's limit was shortened to the deadline.
    int32_t Transferred(int result, bool cutByDeadline);
    // False, with `failure` set, when the exchange was cancelled or is out
    // of time before a step that would wait.
    bool MayGoOn();
};
