// A loopback HTTP server whose answers the test scripts: it records every
// request byte for byte and sends whatever response text the script gives.
// One connection at a time, one request per connection; after answering it
// waits for the client to close (and records that), then takes the next.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"

struct CRecordedRequest {
    std::string requestLine;  // "POST /api/login HTTP/1.1"
    std::string headerBlock;  // the lines after the request line, without the blank line
    std::string body;

    std::string Method() const { return requestLine.substr(0, requestLine.find(' ')); }
    // The target between the method and the version.
    std::string Target() const;
    bool HasHeader(const std::string& name) const;
    // The value of the first header line with exactly this name.
    std::string Header(const std::string& name) const;
};

// A complete response with a Content-Length body.
std::string HttpResponse(int status, const std::string& body);

class CScriptedServer {
  public:
    // Gets each request and its index (0 for the first) and returns the raw
    // response bytes to send.
    using Script = std::function<std::string(const CRecordedRequest&, int index)>;

    explicit CScriptedServer(Script script);
    // Stops accepting and joins the server thread.
    ~CScriptedServer();

    bool Ready() const { return port > 0; }
    int Port() const { return port; }
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT/api/"

    std::vector<CRecordedRequest> Requests() const;
    // Connections the client closed after their answer.
    int ClosedByClient() const { return closedByClient; }
    // Waits up to `timeoutMs` for `count` closed connections.
    bool WaitForClosed(int count, int timeoutMs) const;

  private:
    void Serve();
    void Handle(platform::SocketHandle connection);

    Script script;
    platform::SocketHandle listener = platform::kInvalidSocket;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> closedByClient{0};
    mutable std::mutex mutex;
    std::vector<CRecordedRequest> requests;
    std::thread thread;
};
