// An in-memory binding of platform/socket.h (client side) for fuzzing the
// HTTP client: each connect attempt takes the next scripted connection, which
// refuses, times out, or accepts and then delivers its events in order. What
// the client sends is recorded per connection. It replaces the system's
// binding in a build configured with GLOAMTEST_SOCKET_BINDING=memory (the
// fuzz build); a use of the sockets that no real binding would allow aborts
// with "property broken: ...", which libFuzzer records as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CScriptEvent {
    enum class EKind {
        kPacket,  // `bytes` arrive, over as many receives as the client needs
        kClose,   // an orderly end: every later receive returns 0
        kReset,   // every later receive and send fails
        kStall,   // nothing more arrives: every later receive times out
    };
    EKind kind = EKind::kPacket;
    std::string bytes;
};

struct CScriptedConnection {
    enum class EConnect { kAccept, kRefuse, kTimeOut };
    EConnect connect = EConnect::kAccept;
    // After the last event the server stalls.
    std::vector<CScriptEvent> events;
    // Most bytes one send takes (at least 1).
    int sendLimit = 1 << 20;

    // Filled while the client runs.
    bool attempted = false;
    std::string host;  // as the client resolved it
    uint16_t port = 0;
    std::string written;   // everything the client sent
    std::string received;  // everything the client was given
    bool closedByClient = false;
    size_t receiveCalls = 0;
    int lastReceive = 0;  // the last receive's result
};

// The scripted connections, and where the client got to.
struct CMemoryNetwork {
    std::vector<CScriptedConnection> connections;
    size_t nextConnection = 0;  // the script the next connect attempt takes
    int lastReceive = 0;        // the last receive's result on any connection
};

// The network the binding serves; reset it before each run.
CMemoryNetwork& MemoryNetwork();

// Receives on one connection beyond this many mean the client keeps
// waiting on a server that has nothing more to say.
constexpr size_t kMaxReceivesPerConnection = 100000;
