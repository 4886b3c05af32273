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

constexpr int kWaitCancelled = -2;

// Waits for `events` on the socket, or for `cancel` to be raised: 1 when
// ready, 0 when the time limit passed first, -1 on error, kWaitCancelled.
// `reported` receives what the wait saw on the socket.
int WaitFor(SocketHandle handle, short events, int timeLimit, const CancelSignal* cancel,
            short* reported = nullptr) {
    if (cancel != nullptr && cancel->Raised()) {
        return kWaitCancelled;
    }
    WSAPOLLFD entries[2];
    entries[0].fd = Native(handle);
    entries[0].events = events;
    entries[0].revents = 0;
    const SocketHandle wake = cancel != nullptr ? cancel->WakeHandle() : kInvalidSocket;
    entries[1].fd = Native(wake);
    entries[1].events = POLLRDNORM;
    entries[1].revents = 0;
    const ULONG count = wake != kInvalidSocket ? 2 : 1;
    const int ready = WSAPoll(entries, count, timeLimit < 0 ? -1 : timeLimit);
    if (reported != nullptr) {
        *reported = entries[0].revents;
    }
    if (cancel != nullptr && cancel->Raised()) {
        return kWaitCancelled;
    }
    if (ready == SOCKET_ERROR) {
        return -1;
    }
    if (ready > 0 && entries[0].revents == 0) {
        return 0;  // only a wake-up left from before a Clear: nothing to cancel
    }
    return ready > 0 ? 1 : 0;
}

// The socket.h result of a wait that did not find the socket ready.
int WaitResult(int ready) {
    return ready == kWaitCancelled ? kSocketCancelled : ready == 0 ? kSocketTimedOut : kSocketError;
}

bool SetBlocking(SocketHandle handle, bool blocking) {
    u_long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(Native(handle), FIONBIO, &nonBlocking) == 0;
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

void CancelSignal::Open() const {
    std::call_once(opened, [this] {
        // NOTE: Windows has no pipe that WSAPoll can wait on: a datagram
        // socket on 127.0.0.1 connected to itself serves as one, and a raise
        // sends it a byte.
        const SOCKET native = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (native == INVALID_SOCKET) {
            return;
        }
        sockaddr_in local;
        std::memset(&local, 0, sizeof local);
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof local;
        u_long nonBlocking = 1;
        if (::bind(native, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            getsockname(native, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            ::connect(native, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ioctlsocket(native, FIONBIO, &nonBlocking) != 0) {
            ::closesocket(native);
            return;
        }
        readEnd = Handle(native);
        writeEnd = readEnd;
    });
}

CancelSignal::~CancelSignal() {
    CloseSocket(readEnd);  // also the write end
}

SocketHandle CancelSignal::WakeHandle() const {
    Open();
    return readEnd;
}

void CancelSignal::Raise() {
    raised.store(true);
    Open();
    if (writeEnd != kInvalidSocket) {
        const char wake = 1;
        ::send(Native(writeEnd), &wake, 1, 0);
    }
}

void CancelSignal::Clear() {
    raised.store(false);
    if (readEnd == kInvalidSocket) {
        return;
    }
    char drained[64];
    while (::recv(Native(readEnd), drained, sizeof drained, 0) > 0) {
    }
}

bool ResolveStreamAddresses(const std::string& host, const std::string& port,
                            std::vector<SocketAddress>& out) {
    return ResolveStreamAddressesWith<addrinfo>(getaddrinfo, freeaddrinfo, SOCK_STREAM, host, port,
                                                out);
}

SocketHandle OpenSocket(int family, int socketType, int protocol) {
    return Handle(::socket(family, socketType, protocol));
}

ConnectResult ConnectSocket(SocketHandle handle, const SocketAddress& address, int timeLimit,
                            const CancelSignal* cancel) {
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
            fd_set woken;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_ZERO(&woken);
            FD_SET(Native(handle), &writable);
            FD_SET(Native(handle), &failed);
            const SocketHandle wake =
                cancel != nullptr ? cancel->WakeHandle() : kInvalidSocket;
            if (wake != kInvalidSocket) {
                FD_SET(Native(wake), &woken);
            }
            timeval wait;
            wait.tv_sec = timeLimit / 1000;
            wait.tv_usec = (timeLimit % 1000) * 1000;
            const bool raisedBefore = cancel != nullptr && cancel->Raised();
            const int ready = raisedBefore ? 0
                                           : ::select(0, &woken, &writable, &failed,
                                                      timeLimit < 0 ? nullptr : &wait);
            const bool connected = ready > 0 && (FD_ISSET(Native(handle), &writable) ||
                                                 FD_ISSET(Native(handle), &failed));
            int socketError = 0;
            int length = sizeof socketError;
            if (cancel != nullptr && cancel->Raised()) {
                result = ConnectResult::kCancelled;
            } else if (ready == 0 || (ready > 0 && !connected)) {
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
int SendBytes(SocketHandle handle, const void* data, int length, int timeLimit,
              const CancelSignal* cancel) {
    for (;;) {
        const int ready = WaitFor(handle, POLLWRNORM, timeLimit, cancel);
        if (ready <= 0) {
            return WaitResult(ready);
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

int ReceiveBytes(SocketHandle handle, void* buffer, int size, int timeLimit,
                 const CancelSignal* cancel) {
    short reported = 0;
    const int ready = WaitFor(handle, POLLRDNORM, timeLimit, cancel, &reported);
    if (ready <= 0) {
        return WaitResult(ready);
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

}  // namespace platform
