// The BSD-sockets binding of platform/socket.h.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/resolved_addresses.h"
#include "platform/socket.h"

namespace platform {

namespace {

int Fd(SocketHandle handle) {
    return static_cast<int>(handle);
}

constexpr int kWaitCancelled = -2;

// Waits for `events` on the socket, or for `cancel` to be raised: 1 when
// ready, 0 when the time limit passed first, -1 on error, kWaitCancelled.
int WaitFor(SocketHandle handle, short events, int timeLimit, const CancelSignal* cancel) {
    if (cancel != nullptr && cancel->Raised()) {
        return kWaitCancelled;
    }
    pollfd entries[2];
    entries[0].fd = Fd(handle);
    entries[0].events = events;
    entries[0].revents = 0;
    entries[1].fd = cancel != nullptr ? Fd(cancel->WakeHandle()) : -1;  // -1: not watched
    entries[1].events = POLLIN;
    entries[1].revents = 0;
    int ready;
    do {
        ready = ::poll(entries, 2, timeLimit < 0 ? -1 : timeLimit);
    } while (ready < 0 && errno == EINTR);
    if (cancel != nullptr && cancel->Raised()) {
        return kWaitCancelled;
    }
    if (ready > 0 && entries[0].revents == 0) {
        return 0;  // only a wake-up left from before a Clear: nothing to cancel
    }
    return ready > 0 ? 1 : ready;
}

// The socket.h result of a wait that did not find the socket ready.
int WaitResult(int ready) {
    return ready == kWaitCancelled ? kSocketCancelled : ready == 0 ? kSocketTimedOut : kSocketError;
}

bool SetBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    return ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

ConnectResult ConnectError(int error) {
    return error == ECONNREFUSED ? ConnectResult::kRefused : ConnectResult::kFailed;
}

}  // namespace

bool SocketsStartup() {
    return true;
}

void SocketsCleanup() {}

void CancelSignal::Open() const {
    std::call_once(opened, [this] {
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
            readEnd = ends[0];
            writeEnd = ends[1];
        }
    });
}

CancelSignal::~CancelSignal() {
    CloseSocket(readEnd);
    CloseSocket(writeEnd);
}

SocketHandle CancelSignal::WakeHandle() const {
    Open();
    return readEnd;
}

void CancelSignal::Raise() {
    raised.store(true);
    Open();
    if (writeEnd != kInvalidSocket) {
        // A full pipe is readable already: a failed write loses nothing.
        const char wake = 1;
        ssize_t written;
        do {
            written = ::write(Fd(writeEnd), &wake, 1);
        } while (written < 0 && errno == EINTR);
    }
}

void CancelSignal::Clear() {
    raised.store(false);
    if (readEnd == kInvalidSocket) {
        return;
    }
    char drained[64];
    while (::read(Fd(readEnd), drained, sizeof drained) > 0) {
    }
}

bool ResolveStreamAddresses(const std::string& host, const std::string& port,
                            std::vector<SocketAddress>& out) {
    return ResolveStreamAddressesWith<addrinfo>(getaddrinfo, freeaddrinfo, SOCK_STREAM, host, port,
                                                out);
}

SocketHandle OpenSocket(int family, int socketType, int protocol) {
    const int fd = ::socket(family, socketType, protocol);
    return fd < 0 ? kInvalidSocket : fd;
}

ConnectResult ConnectSocket(SocketHandle handle, const SocketAddress& address, int timeLimit,
                            const CancelSignal* cancel) {
    // A non-blocking connect, waited for with poll, is the portable way to
    // bound the wait; the socket is blocking again afterwards.
    const int fd = Fd(handle);
    if (!SetBlocking(fd, false)) {
        return ConnectResult::kFailed;
    }
    const sockaddr* peer = reinterpret_cast<const sockaddr*>(address.address.data());
    ConnectResult result = ConnectResult::kConnected;
    if (::connect(fd, peer, static_cast<socklen_t>(address.address.size())) != 0) {
        if (errno != EINPROGRESS) {
            result = ConnectError(errno);
        } else {
            const int ready = WaitFor(handle, POLLOUT, timeLimit, cancel);
            int error = 0;
            socklen_t length = sizeof error;
            if (ready == kWaitCancelled) {
                result = ConnectResult::kCancelled;
            } else if (ready == 0) {
                result = ConnectResult::kTimedOut;
            } else if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                result = ConnectResult::kFailed;
            } else if (error != 0) {
                result = ConnectError(error);
            }
        }
    }
    if (!SetBlocking(fd, true)) {
        return ConnectResult::kFailed;
    }
    return result;
}

void CloseSocket(SocketHandle handle) {
    if (handle != kInvalidSocket) {
        ::close(Fd(handle));
    }
}

int SendBytes(SocketHandle handle, const void* data, int length, int timeLimit,
              const CancelSignal* cancel) {
    for (;;) {
        const int ready = WaitFor(handle, POLLOUT, timeLimit, cancel);
        if (ready <= 0) {
            return WaitResult(ready);
        }
        // NOTE: Linux raises SIGPIPE on a connection the peer has closed;
        // MSG_NOSIGNAL turns that into an EPIPE result instead. MSG_DONTWAIT
        // sends only what fits now, so a peer that stops reading cannot hold
        // the call beyond the time limit.
        ssize_t sent;
        do {
            sent =
                ::send(Fd(handle), data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (sent < 0 && errno == EINTR);
        if (sent >= 0) {
            return static_cast<int>(sent);
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return kSocketError;
        }
    }
}

int ReceiveBytes(SocketHandle handle, void* buffer, int size, int timeLimit,
                 const CancelSignal* cancel) {
    const int ready = WaitFor(handle, POLLIN, timeLimit, cancel);
    if (ready <= 0) {
        return WaitResult(ready);
    }
    ssize_t got;
    do {
        got = ::recv(Fd(handle), buffer, static_cast<size_t>(size), 0);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? kSocketError : static_cast<int>(got);
}

}  // namespace platform
