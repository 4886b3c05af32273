// The HTTP/1.1 server under the web API (Boost.Beast on Boost.Asio), over
// plain TCP or TLS.
// Connections are served asynchronously by a few I/O threads, so idle or slow
// clients hold no thread; each complete request is handed to a worker pool,
// since handlers may block (password hashes, the database). Every limit that
// bounds what a client can cost before it is known is named here.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "apiserver/http/http_exchange.h"
#include "apiserver/http/trusted_proxies.h"

class CHttpServerState;

struct CHttpLimits {
    // The request line and header block together, and the number of fields.
    size_t maxHeadBytes = 16 * 1024;
    size_t maxHeaderFields = 64;
    // A chunk's size line with its extensions; the last chunk's line and the
    // trailer fields after it count as one such line.
    size_t maxChunkLineBytes = 4 * 1024;
    // Decoded body bytes, whatever the framing (length or chunked).
    size_t maxBodyBytes = 4 * 1024 * 1024;
    // The whole request head must arrive within this time of the connection
    // opening or of the previous answer; slower senders are dropped.
    std::chrono::seconds headDeadline{10};
    // A kept-alive connection is closed when its next request has not begun
    // within this time of the previous answer.
    std::chrono::seconds keepAliveIdle{5};
    // The whole body, once the head is in.
    std::chrono::seconds bodyDeadline{60};
    std::chrono::seconds writeDeadline{30};
    // Open connections in all. When they are all open, a newcomer takes the
    // place of one that has not sent a complete request head (an idle
    // keep-alive one first, each oldest first); when every one is in the
    // middle of a request, the newcomer is closed as soon as it is accepted.
    size_t maxConnections = 512;
    // Open connections from one client address; more are closed as soon as
    // they are accepted, so that no address can fill the server alone. A
    // trusted proxy carries many clients and is held only by the cap in all.
    size_t maxConnectionsPerAddress = 32;
    size_t maxRequestsPerConnection = 100;
    // Threads that run handlers, and complete requests that may wait for
    // one; a request finding the queue full is answered 503.
    size_t workers = 16;
    size_t maxQueuedRequests = 512;
    size_t ioThreads = 2;
    // After a stop signal: how long the requests in flight have to be
    // answered before the connections left are cut.
    std::chrono::seconds stopGrace{10};
};

// Called on a worker thread for each complete request.
using HttpHandler = std::function<CHttpAnswer(const CHttpRequest&)>;
// Called once per answer, including the server's own refusals.
using HttpLogger = std::function<void(const CHttpRequest&, const CHttpAnswer&)>;
// Called with a line for the log when the stop begins and when it ends.
using HttpNotice = std::function<void(const std::string&)>;

class CHttpServer {
  public:
    CHttpServer(const CHttpLimits& limits, HttpHandler handler, HttpLogger logger);
    ~CHttpServer();
    CHttpServer(const CHttpServer&) = delete;
    CHttpServer& operator=(const CHttpServer&) = delete;

    // Serves HTTPS from now on, with the PEM certificate chain and private
    // key in these files; call before serving. False with a reason in `error`.
    bool UseTls(const std::string& certificateFile, const std::string& keyFile, std::string& error);
    // Takes the client address of requests from these proxies from their
    // X-Forwarded-For; call before serving.
    void TrustProxies(const CTrustedProxies& proxies);
    // Binds `host` (an IP address or a name) and `port` (0: a free one).
    // False with a reason in `error`.
    bool Bind(const std::string& host, int port, std::string& error);
    int Port() const;
    // Serves until SIGINT or SIGTERM arrives, then stops: no new connection
    // is accepted, idle ones are closed, and the requests in flight are
    // answered within the limits' stop grace (each connection closed after
    // its answer); what is left then is cut. A second signal cuts at once.
    void RunUntilStopSignal(const HttpNotice& notice);

  private:
    std::unique_ptr<CHttpServerState> impl;
};
