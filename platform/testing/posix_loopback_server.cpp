// The BSD-sockets binding of loopback_server.h.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/testing/loopback_server.h"

namespace platform {

namespace {

int Fd(SocketHandle handle) {
    return static_cast<int>(handle);
}

// Binds the socket to `port` on 127.0.0.1 (0: a free one) and reads back
// the port in use.
bool BindToLoopback(int fd, uint16_t port, uint16_t& boundPort) {
    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    socklen_t length = sizeof local;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return false;
    }
    boundPort = ntohs(local.sin_port);
    return true;
}

}  // namespace

SocketHandle ListenLoopback(uint16_t port, uint16_t& boundPort, int backlog) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return kInvalidSocket;
    }
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (!BindToLoopback(fd, port, boundPort) || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return kInvalidSocket;
    }
    return fd;
}

SocketHandle BindLoopback(uint16_t& boundPort) {
    // NOTE: no SO_REUSEADDR: on Linux it would let another socket with the
    // option bind the same port, since this one never listens.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return kInvalidSocket;
    }
    if (!BindToLoopback(fd, 0, boundPort)) {
        ::close(fd);
        return kInvalidSocket;
    }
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
        ready = ::poll(&entry, 1, milliseconds < 0 ? -1 : milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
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
