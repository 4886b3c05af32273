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

// Waits for `events` on the socket: 1 when ready, 0 when the time limit
// passed first, -1 on error. `reported` receives what the wait saw.
int WaitFor(SocketHandle handle, short events, int timeLimit, short* reported = nullptr) {
    WSAPOLLFD entry;
    entry.fd = Native(handle);
    entry.events = events;
    entry.revents = 0;
    const int ready = WSAPoll(&entry, 1, timeLimit < 0 ? -1 : timeLimit);
    if (reported != nullptr) {
        *reported = entry.revents;
    }
    return ready == SOCKET_ERROR ? -1 : ready;
}

bool SetBlocking(SocketHandle handle, bool blocking) {
    u_long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(Native(handle), FIONBIO, &nonBlocking) == 0;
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

ConnectResult ConnectError(int error) {
    return error == WSAECONNREFUSED ? ConnectResult::kRefused : ConnectResult::kFailed;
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

ConnectResult ConnectSocket(SocketHandle handle, const SocketAddress& address, int timeLimit) {
    // A non-blocking connect waited for with select: WSAPoll does not report
    // a refused connection on every Windows version, select does (in the
    // exception set). The socket is blocking again afterwards.
    if (!SetBlocking(handle, false)) {
        return ConnectResult::kFailed;
    }
    const sockaddr* peer = reinterpret_cast<const sockaddr*>(address.address.data());
    ConnectResult result = ConnectResult::kConnected;
    if (::connect(Native(handle), peer, static_cast<int>(address.address.size())) != 0) {
        const int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK) {
            result = ConnectError(error);
        } else {
            fd_set writable;
            fd_set failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(Native(handle), &writable);
            FD_SET(Native(handle), &failed);
            timeval wait;
            wait.tv_sec = timeLimit / 1000;
            wait.tv_usec = (timeLimit % 1000) * 1000;
            const int ready =
                ::select(0, nullptr, &writable, &failed, timeLimit < 0 ? nullptr : &wait);
            int socketError = 0;
            int length = sizeof socketError;
            if (ready == 0) {
                result = ConnectResult::kTimedOut;
            } else if (ready == SOCKET_ERROR ||
                       getsockopt(Native(handle), SOL_SOCKET, SO_ERROR,
                                  reinterpret_cast<char*>(&socketError), &length) != 0) {
                result = ConnectResult::kFailed;
            } else if (socketError != 0) {
                result = ConnectError(socketError);
            }
        }
    }
    if (!SetBlocking(handle, true)) {
        return ConnectResult::kFailed;
    }
    return result;
}

void CloseSocket(SocketHandle handle) {
    if (handle != kInvalidSocket) {
        ::closesocket(Native(handle));
    }
}

// Windows raises no signal for a connection the peer has closed.
int SendBytes(SocketHandle handle, const void* data, int length, int timeLimit) {
    for (;;) {
        const int ready = WaitFor(handle, POLLWRNORM, timeLimit);
        if (ready <= 0) {
            return ready == 0 ? kSocketTimedOut : kSocketError;
        }
        // Non-blocking for the call alone: a blocking send waits until all of
        // it fits, which a peer that stops reading could make forever.
        if (!SetBlocking(handle, false)) {
            return kSocketError;
        }
        const int sent = ::send(Native(handle), static_cast<const char*>(data), length, 0);
        const int error = sent == SOCKET_ERROR ? WSAGetLastError() : 0;
        if (!SetBlocking(handle, true)) {
            return kSocketError;
        }
        if (sent != SOCKET_ERROR) {
            return sent;
        }
        if (error != WSAEWOULDBLOCK) {
            return kSocketError;
        }
    }
}

int ReceiveBytes(SocketHandle handle, void* buffer, int size, int timeLimit) {
    short reported = 0;
    const int ready = WaitFor(handle, POLLRDNORM, timeLimit, &reported);
    if (ready <= 0) {
        return ready == 0 ? kSocketTimedOut : kSocketError;
    }
    // A reset connection is reported as POLLERR. Windows' recv would fail on
    // it as well, but Wine's WSAPoll clears the error it reports, and its recv
    // then returns 0 as if the peer had closed in order.
    if ((reported & POLLERR) != 0) {
        return kSocketError;
    }
    const int got = ::recv(Native(handle), static_cast<char*>(buffer), size, 0);
    return got == SOCKET_ERROR ? kSocketError : got;
}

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
    return WaitFor(handle, POLLRDNORM, milliseconds) > 0;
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
