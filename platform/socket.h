// A small neutral interface over the system's TCP sockets (the client side),
// so that the HTTP client never includes a socket header. posix_socket.cpp
// is the binding for BSD sockets, winsock_socket.cpp for Windows sockets and
// memory_socket.cpp an in-memory one for fuzzing. The server side of the
// tests' local servers is testing/loopback_server.h, never in the program.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// A socket handle wide enough for every binding; kInvalidSocket when none.
using SocketHandle = intptr_t;
constexpr SocketHandle kInvalidSocket = -1;

// An owned copy of one resolved address: the fields of one entry of the
// resolver's list, with the socket address kept as raw bytes.
struct SocketAddress {
    int flags = 0;
    int family = 0;
    int socketType = 0;
    int protocol = 0;
    bool hasCanonicalName = false;
    std::string canonicalName;
    std::vector<unsigned char> address;  // its size is the address length
};

// Brackets all socket use of the process (nothing to do for BSD sockets).
bool SocketsStartup();
void SocketsCleanup();

// Resolves host and port text for stream sockets of any family; appends the
// resolver's entries to `out` in its order. False when resolution fails.
bool ResolveStreamAddresses(const std::string& host, const std::string& port,
                            std::vector<SocketAddress>& out);

// Time limits are in milliseconds; kNoTimeLimit waits as long as it takes.
constexpr int kNoTimeLimit = -1;

// Ends the waits it is given, from any thread and at once: each wait watches
// a wake-up handle beside its socket (a pipe, or a loopback datagram socket
// on Windows), so a raise needs no polling. It stays raised until cleared,
// and a wait that starts raised ends before it sends or receives anything.
class CancelSignal {
  public:
    CancelSignal() = default;
    ~CancelSignal();
    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;

    void Raise();
    // Only while no wait uses the signal.
    void Clear();
    bool Raised() const { return raised.load(); }
    // The handle that a raise makes readable; kInvalidSocket when the
    // system could not make one (then waits see a raise only as they start).
    SocketHandle WakeHandle() const;

  private:
    // Opened on first use: on Windows not before SocketsStartup.
    void Open() const;

    std::atomic<bool> raised{false};
    mutable std::once_flag opened;
    mutable SocketHandle readEnd = kInvalidSocket;
    mutable SocketHandle writeEnd = kInvalidSocket;
};

// Creates an unconnected socket; kInvalidSocket on failure.
SocketHandle OpenSocket(int family, int socketType, int protocol);

enum class ConnectResult { kConnected, kRefused, kTimedOut, kFailed, kCancelled };
// Connects the socket to the address, giving up after `timeLimit` or when
// `cancel` (if given) is raised.
ConnectResult ConnectSocket(SocketHandle handle, const SocketAddress& address, int timeLimit,
                            const CancelSignal* cancel = nullptr);
void CloseSocket(SocketHandle handle);

// Send and receive results beside byte counts.
constexpr int kSocketError = -1;
constexpr int kSocketTimedOut = -2;
constexpr int kSocketCancelled = -3;

// One send: waits up to `timeLimit` for room, then sends what fits. Never
// raises a signal when the peer has gone. Returns the bytes accepted (at
// least one), kSocketError, kSocketTimedOut or kSocketCancelled (`cancel`,
// if given, was raised: nothing was sent).
int SendBytes(SocketHandle handle, const void* data, int length, int timeLimit,
              const CancelSignal* cancel = nullptr);
// One receive: waits up to `timeLimit` for data. Returns the byte count, 0
// when the peer has closed, kSocketError, kSocketTimedOut or
// kSocketCancelled.
int ReceiveBytes(SocketHandle handle, void* buffer, int size, int timeLimit,
                 const CancelSignal* cancel = nullptr);

}  // namespace platform
