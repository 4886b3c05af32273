#include "tests/support/served_connection.h"

CServedConnection::CServedConnection(platform::SocketHandle accepted) : handle(accepted) {
    platform::SetNoDelay(handle);
}

CServedConnection::~CServedConnection() {
    if (handle != platform::kInvalidSocket) {
        platform::CloseSocket(handle);
    }
}

bool CServedConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int count = platform::SendBytes(handle, bytes.data() + sent,
                                              static_cast<int>(bytes.size() - sent), kSendMs);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<size_t>(count);
    }
    return true;
}

bool CServedConnection::WaitReadable(int milliseconds) {
    return platform::WaitReadable(handle, milliseconds);
}

int CServedConnection::Receive(char* buffer, int size) {
    return platform::ReceiveBytes(handle, buffer, size, platform::kNoTimeLimit);
}

void CServedConnection::Reset() {
    platform::ResetConnection(handle);
    handle = platform::kInvalidSocket;
}
