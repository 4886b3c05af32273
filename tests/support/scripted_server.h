// A loopback HTTP server for tests that answers each connection with exact
// bytes from a script, sent as separate packets (a short pause between
// writes), so the client meets what it meets on a network: a blank line
// split across packets, a chunk cut inside its size line... The scripts come
// either as a list, one per connection in order, or from a responder that
// makes each connection's script from the request it received. Every wait is
// bounded, so a client that misbehaves fails a test instead of hanging it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/socket.h"
#include "tests/support/recorded_request.h"
#include "tests/support/response_packets.h"
#include "tests/support/served_connection.h"

// In packets, kPortPlaceholder stands for the server's own port and
// kSchemePlaceholder for its scheme ("http", or "https" over TLS).
constexpr const char* kPortPlaceholder = "${PORT}";
constexpr const char* kSchemePlaceholder = "${SCHEME}";

struct CScript {
    CScript() = default;
    // The whole response in one packet. Implicit, so that a responder can
    // return the response text itself.
    CScript(std::string response) : packets{std::move(response)} {}

    std::vector<std::string> packets;  // written in order, a pause between
    // After the last packet: true closes the connection; false keeps it open
    // until the client closes it (proving the client stopped reading).
    bool closeAfter = false;
    // After the last packet and a pause for the client to read it: reset the
    // connection, so the client's next receive fails.
    bool resetAfter = false;
    bool readRequest = true;  // read the request before answering (a list's scripts only)
    int gapMs = 2;            // pause between packets
};

class CScriptedServer {
  public:
    // Gets each request and its connection's index (0 for the first) and
    // returns the script that answers it.
    using Responder = std::function<CScript(const CRecordedRequest&, size_t index)>;

    // Serves the scripts to successive connections, then stops. Over TLS
    // when `identity` names a certificate.
    explicit CScriptedServer(std::vector<CScript> scripts,
                             const CServerIdentity& identity = DefaultIdentity());
    // Serves any number of connections until Wait() or the end of the
    // server. The responder runs on the connection's own thread.
    explicit CScriptedServer(Responder responder,
                             const CServerIdentity& identity = DefaultIdentity());

    // The identity of servers made without one: plain TCP unless a test
    // program sets it, to run the same tests once more over TLS.
    static CServerIdentity& DefaultIdentity();
    ~CScriptedServer();
    CScriptedServer(const CScriptedServer&) = delete;
    CScriptedServer& operator=(const CScriptedServer&) = delete;

    // False when no loopback port could be had.
    bool Ready() const { return port != 0; }
    uint16_t Port() const { return port; }
    // "http://127.0.0.1:PORT" (https over TLS) and `path`.
    std::string Url(const std::string& path = "/") const;

    // Waits (bounded) until every script of a list has run or been given up;
    // a responder finishes the connections already made and takes no more.
    void Wait();
    // The request of each connection accepted so far, in the order of
    // acceptance (empty while being read, for a script that reads none, and
    // for a TLS handshake that failed).
    std::vector<CRecordedRequest> Requests();
    size_t Connections();
    // For each connection that held open: whether the client closed it
    // before the hold time ran out.
    std::vector<bool> ClientClosed();
    // Waits up to `timeoutMs` until the client has closed `count` held
    // connections.
    bool WaitForClosed(size_t count, int timeoutMs);

    static constexpr int kHoldMs = 5000;    // longest hold for a client close
    static constexpr int kAcceptMs = 5000;  // longest wait for a list's next connection

  private:
    void Run();
    bool AcceptNext(platform::SocketHandle& accepted);
    void Serve(CServedConnection& connection, size_t index);
    void Play(CServedConnection& connection, const CScript& script);
    std::string ReadRequest(CServedConnection& connection);
    // Waits for something to read, giving up after `milliseconds` or once
    // the server stops.
    template <class TReadable>
    bool WaitFor(TReadable readable, int milliseconds);

    std::vector<CScript> scripts;
    Responder responder;
    CServerIdentity identity;
    platform::SocketHandle listener = platform::kInvalidSocket;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> finishing{false};
    std::mutex mutex;
    std::vector<CRecordedRequest> requests;
    std::vector<bool> clientClosed;
    std::thread thread;
};
