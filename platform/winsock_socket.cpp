// The Windows Sockets 2 binding of platform/socket.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "platform/resolved_addresses.h"
#include "platform/socket.h"

namespace platform {

namespace {

// INVALID_SOCKET (all bits set) is kInvalidSocket (-1) in a signed handle.
SOCKET Native(SocketHandle handle) {
    return static_cast<SOCKET>(handle);
}

SocketHandle Handle(SOCKET native) {
    return native == INVALID_SOCKET ? kInvalidSocket : static_cast<SocketHandle>(native);
}

}  // namespace

bool SocketsStartup() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

void SocketsCleanup() {
    WSACleanup();
}

bool ResolveStreamAddresses(const std::string& host, const std::string& port,
                            std::vector<SocketAddress>& out) {
    return ResolveStreamAddressesWith<addrinfo>(getaddrinfo, freeaddrinfo, SOCK_STREAM, host, port,
                                                out);
}

SocketHandle OpenSocket(int family, int socketType, int protocol) {
    return Handle(::socket(family, socketType, protocol));
}

bool ConnectSocket(SocketHandle handle, const SocketAddress& address) {
    const sockaddr* peer = reinterpret_cast<const sockaddr*>(address.address.data());
    return ::connect(Native(handle), peer, static_cast<int>(address.address.size())) == 0;
}

void CloseSocket(SocketHandle handle) {
    if (handle != kInvalidSocket) {
        ::closesocket(Native(handle));
    }
}

// Windows raises no signal for a connection the peer has closed.
int SendBytes(SocketHandle handle, const void* data, int length) {
    const int sent = ::send(Native(handle), static_cast<const char*>(data), length, 0);
    return sent == SOCKET_ERROR ? -1 : sent;
}

int ReceiveBytes(SocketHandle handle, void* buffer, int size) {
    const int got = ::recv(Native(handle), static_cast<char*>(buffer), size, 0);
    return got == SOCKET_ERROR ? -1 : got;
}

SocketHandle ListenLoopback(uint16_t port, uint16_t& boundPort) {
    const SOCKET native = ::socket(AF_INET, SOCK_STREAM, 0);
    if (native == INVALID_SOCKET) {
        return kInvalidSocket;
    }
    // NOTE: no SO_REUSEADDR: on Windows it lets another socket take over a
    // port in use, which is not what a test server wants.
    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    int length = sizeof local;
    if (::bind(native, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(native, SOMAXCONN) != 0 ||
        getsockname(native, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::closesocket(native);
        return kInvalidSocket;
    }
    boundPort = ntohs(local.sin_port);
    return Handle(native);
}

SocketHandle AcceptConnection(SocketHandle listener) {
    return Handle(::accept(Native(listener), nullptr, nullptr));
}

bool SetNoDelay(SocketHandle handle) {
    const BOOL yes = TRUE;
    return setsockopt(Native(handle), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes),
                      sizeof yes) == 0;
}

bool WaitReadable(SocketHandle handle, int milliseconds) {
    WSAPOLLFD entry;
    entry.fd = Native(handle);
    entry.events = POLLRDNORM;
    entry.revents = 0;
    return WSAPoll(&entry, 1, milliseconds) > 0;
}

void ShutdownSending(SocketHandle handle) {
    ::shutdown(Native(handle), SD_SEND);
}

void ResetConnection(SocketHandle handle) {
    // A zero linger time makes closesocket send RST instead of FIN.
    linger abort;
    abort.l_onoff = 1;
    abort.l_linger = 0;
    setsockopt(Native(handle), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
               sizeof abort);
    ::closesocket(Native(handle));
}

}  // namespace platform
