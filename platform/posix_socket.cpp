// The BSD-sockets binding of platform/socket.h.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/resolved_addresses.h"
#include "platform/socket.h"

namespace platform {

namespace {

int Fd(SocketHandle handle) {
    return static_cast<int>(handle);
}

}  // namespace

bool SocketsStartup() {
    return true;
}

void SocketsCleanup() {}

bool ResolveStreamAddresses(const std::string& host, const std::string& port,
                            std::vector<SocketAddress>& out) {
    return ResolveStreamAddressesWith<addrinfo>(getaddrinfo, freeaddrinfo, SOCK_STREAM, host, port,
                                                out);
}

SocketHandle OpenSocket(int family, int socketType, int protocol) {
    const int fd = ::socket(family, socketType, protocol);
    return fd < 0 ? kInvalidSocket : fd;
}

bool ConnectSocket(SocketHandle handle, const SocketAddress& address) {
    const sockaddr* peer = reinterpret_cast<const sockaddr*>(address.address.data());
    return ::connect(Fd(handle), peer, static_cast<socklen_t>(address.address.size())) == 0;
}

void CloseSocket(SocketHandle handle) {
    if (handle != kInvalidSocket) {
        ::close(Fd(handle));
    }
}

int SendBytes(SocketHandle handle, const void* data, int length) {
    ssize_t sent;
    do {
        // NOTE: Linux raises SIGPIPE on a connection the peer has closed;
        // MSG_NOSIGNAL turns that into an EPIPE result instead.
        sent = ::send(Fd(handle), data, static_cast<size_t>(length), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int ReceiveBytes(SocketHandle handle, void* buffer, int size) {
    ssize_t got;
    do {
        got = ::recv(Fd(handle), buffer, static_cast<size_t>(size), 0);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int>(got);
}

SocketHandle ListenLoopback(uint16_t port, uint16_t& boundPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return kInvalidSocket;
    }
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    socklen_t length = sizeof local;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(fd, SOMAXCONN) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::close(fd);
        return kInvalidSocket;
    }
    boundPort = ntohs(local.sin_port);
    return fd;
}

SocketHandle AcceptConnection(SocketHandle listener) {
    int fd;
    do {
        fd = ::accept(Fd(listener), nullptr, nullptr);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? kInvalidSocket : fd;
}

bool SetNoDelay(SocketHandle handle) {
    const int yes = 1;
    return setsockopt(Fd(handle), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes) == 0;
}

bool WaitReadable(SocketHandle handle, int milliseconds) {
    pollfd entry;
    entry.fd = Fd(handle);
    entry.events = POLLIN;
    entry.revents = 0;
    int ready;
    do {
        ready = ::poll(&entry, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

void ShutdownSending(SocketHandle handle) {
    ::shutdown(Fd(handle), SHUT_WR);
}

void ResetConnection(SocketHandle handle) {
    // A zero linger time makes close send RST instead of FIN.
    linger abort;
    abort.l_onoff = 1;
    abort.l_linger = 0;
    setsockopt(Fd(handle), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(Fd(handle));
}

}  // namespace platform
