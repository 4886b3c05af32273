// A loopback HTTP server for tests that answers each connection with exact
// bytes from a script, sent as separate packets (TCP_NODELAY and a short
// pause between writes), so the client meets what it meets on a network:
// a blank line split across packets, a chunk cut inside its size line...
// Every wait is bounded, so a client that misbehaves fails a test instead of
// hanging it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"

// In packets, kPortPlaceholder stands for the server's own port.
constexpr const char* kPortPlaceholder = "${PORT}";

struct CScript {
    std::vector<std::string> packets;  // written in order, a pause between
    // After the last packet: true closes the connection; false keeps it open
    // until the client closes it (proving the client stopped reading).
    bool closeAfter = false;
    // After the last packet and a pause for the client to read it: reset the
    // connection, so the client's next receive fails.
    bool resetAfter = false;
    bool readRequest = true;  // read the request before answering
    int gapMs = 2;            // pause between packets
};

// Cuts `text` before each position in `cuts` (ascending).
std::vector<std::string> SplitAt(const std::string& text, const std::vector<size_t>& cuts);
// One packet per byte.
std::vector<std::string> EveryByte(const std::string& text);
// A loopback port that nothing listens on (it was bound a moment ago).
uint16_t ClosedPort();

class CScriptedServer {
  public:
    // Serves the scripts to successive connections, one at a time.
    explicit CScriptedServer(std::vector<CScript> scripts);
    ~CScriptedServer();

    uint16_t Port() const { return port; }
    std::string Url(const std::string& path = "/") const;

    // Waits (bounded) until every script has run or been given up.
    void Wait();
    // The request text read on each connection so far.
    std::vector<std::string> Requests();
    size_t Connections();
    // For each connection that held open: whether the client closed it
    // before the hold time ran out.
    std::vector<bool> ClientClosed();

    static constexpr int kHoldMs = 5000;    // longest hold for a client close
    static constexpr int kAcceptMs = 5000;  // longest wait for a connection

  private:
    void Run();
    bool WaitFor(platform::SocketHandle handle, int milliseconds);
    std::string ReadRequest(platform::SocketHandle connection);

    std::vector<CScript> scripts;
    platform::SocketHandle listener = platform::kInvalidSocket;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<std::string> requests;
    std::vector<bool> clientClosed;
    size_t connections = 0;
    std::thread thread;
};
