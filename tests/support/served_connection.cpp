/*
 * Carries a test server's bytes over one accepted socket, directly or through TLS. The constructor
 * settles which: Send and Receive go through `tls` when it is set, and a failed handshake clears
 * `established`, which stops both.
 */
#include "tests/support/served_connection.h"

#include "platform/testing/loopback_server.h"

CServedConnection::CServedConnection(platform::SocketHandle accepted,
                                     const CServerIdentity& identity)
    : handle(accepted) {
    platform::SetNoDelay(handle);
    if (identity.Tls()) {
        established = platform::AcceptTls(handle, identity.certificateFile, identity.keyFile,
                                          kSendMs, tls) == platform::TlsResult::kEstablished;
    }
}

CServedConnection::~CServedConnection() {
    platform::EndTls(tls);
    // Reset leaves the invalid handle here, so the socket is not closed twice.
    if (handle != platform::kInvalidSocket) {
        platform::CloseSocket(handle);
    }
}

bool CServedConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (established && sent < bytes.size()) {
        const char* data = bytes.data() + sent;
        const int length = static_cast<int>(bytes.size() - sent);
        // One call may take only part, and the time limit applies to each call: with 4 of 10 bytes
        // taken, the next offers 6 from offset 4.
        const int count = tls != nullptr ? platform::TlsSend(tls, data, length, kSendMs)
                                         : platform::SendBytes(handle, data, length, kSendMs);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<size_t>(count);
    }
    return established;
}

bool CServedConnection::WaitReadable(int milliseconds) {
    // Bytes TLS already took off the socket no longer make it readable, so waiting on the socket
    // alone could miss them.
    if (tls != nullptr && platform::TlsHasBuffered(tls)) {
        return true;
    }
    return established && platform::WaitReadable(handle, milliseconds);
}

int CServedConnection::Receive(char* buffer, int size) {
    if (!established) {
        return platform::kSocketError;
    }
    if (tls != nullptr) {
        return platform::TlsReceive(tls, buffer, size, platform::kNoTimeLimit);
    }
    return platform::ReceiveBytes(handle, buffer, size, platform::kNoTimeLimit);
}

void CServedConnection::Reset() {
    platform::AbandonTls(tls);
    tls = nullptr;
    platform::ResetConnection(handle);
    handle = platform::kInvalidSocket;
}
