// The Windows Sockets 2 binding of loopback_server.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "platform/testing/loopback_server.h"

namespace platform {

namespace {

// INVALID_SOCKET (all bits set) is kInvalidSocket (-1) in a signed handle.
SOCKET Native(SocketHandle handle) {
    return static_cast<SOCKET>(handle);
}

SocketHandle Handle(SOCKET native) {
    return native == INVALID_SOCKET ? kInvalidSocket : static_cast<SocketHandle>(native);
}

// A TCP socket bound to `port` on 127.0.0.1 (0: a free one), with the port
// in use read back; INVALID_SOCKET on failure.
SOCKET BoundToLoopback(uint16_t port, uint16_t& boundPort) {
    const SOCKET native = ::socket(AF_INET, SOCK_STREAM, 0);
    if (native == INVALID_SOCKET) {
        return INVALID_SOCKET;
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
        getsockname(native, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::closesocket(native);
        return INVALID_SOCKET;
    }
    boundPort = ntohs(local.sin_port);
    return native;
}

}  // namespace

SocketHandle ListenLoopback(uint16_t port, uint16_t& boundPort, int backlog) {
    const SOCKET native = BoundToLoopback(port, boundPort);
    if (native == INVALID_SOCKET) {
        return kInvalidSocket;
    }
    if (::listen(native, backlog) != 0) {
        ::closesocket(native);
        return kInvalidSocket;
    }
    return Handle(native);
}

SocketHandle BindLoopback(uint16_t& boundPort) {
    return Handle(BoundToLoopback(0, boundPort));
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
    return WSAPoll(&entry, 1, milliseconds < 0 ? -1 : milliseconds) > 0;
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
