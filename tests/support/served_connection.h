// One connection a test server accepted. Every byte the server sends or
// receives on it passes through this class, so the transport under it (plain
// TCP, or TLS over it) is chosen in one place.
#pragma once

#include <string>

#include "platform/socket.h"
#include "platform/testing/tls_server.h"
#include "platform/tls.h"

// A server's certificate (chain) and key, PEM files; empty: plain TCP.
struct CServerIdentity {
    std::string certificateFile;
    std::string keyFile;
    bool Tls() const { return !certificateFile.empty(); }
};

class CServedConnection {
  public:
    // Takes ownership of the accepted socket; each write goes out as its own
    // segment, as packet scripts need. With a TLS identity, the handshake
    // runs first (see Established).
    CServedConnection(platform::SocketHandle accepted, const CServerIdentity& identity);
    ~CServedConnection();
    CServedConnection(const CServedConnection&) = delete;
    CServedConnection& operator=(const CServedConnection&) = delete;

    // False when the TLS handshake failed: the client refused the server
    // or spoke no TLS, and nothing can be read or sent.
    bool Established() const { return established; }

    // Sends every byte; false when the client stopped taking them.
    bool Send(const std::string& bytes);
    // Whether something (data or the client's close) can be read within
    // `milliseconds`.
    bool WaitReadable(int milliseconds);
    // One receive of what has arrived: a byte count, 0 once the client
    // closed, negative on an error.
    int Receive(char* buffer, int size);
    // Closes abortively, so the client's next receive fails.
    void Reset();

    // Longest wait for room to send; a client that stopped reading ends the
    // send after it.
    static constexpr int kSendMs = 10000;

  private:
    platform::SocketHandle handle;
    platform::TlsSession* tls = nullptr;
    bool established = true;
};
