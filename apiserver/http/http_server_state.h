// What every connection of the HTTP server shares: the limits, the handler
// and the logger, the I/O context, the worker pool, for HTTPS the TLS
// context, and the state of the stop.
#pragma once

#include <boost/asio.hpp>
#include <boost/asio/ssl/context.hpp>

#include <atomic>
#include <memory>
#include <string>

#include "apiserver/http/connection_registry.h"
#include "apiserver/http/http_server.h"
#include "apiserver/http/worker_pool.h"

class CHttpServerState {
  public:
    CHttpServerState(const CHttpLimits& limits, HttpHandler handler, HttpLogger logger)
        : limits(limits),
          handler(std::move(handler)),
          logger(std::move(logger)),
          ioContext(static_cast<int>(limits.ioThreads)),
          acceptor(boost::asio::make_strand(ioContext)),
          stopSignals(acceptor.get_executor(), SIGINT, SIGTERM),
          stopGraceTimer(acceptor.get_executor()),
          pool(limits.workers, limits.maxQueuedRequests) {}

    void Accept();
    // The stop (http_server_stop.cpp); all but ConnectionClosed run on the
    // acceptor's strand.
    void WaitForStopSignal();
    void BeginStop();
    void EndStop();
    void CutStop(const std::string& reason);
    // Called by each connection's destructor, on any thread.
    void ConnectionClosed();

    const CHttpLimits limits;
    const HttpHandler handler;
    const HttpLogger logger;
    HttpNotice notice;
    // Declared before the I/O context: connections whose handlers the
    // context still holds end when it is destroyed, and use these then.
    std::atomic<size_t> connections{0};
    // Connections with a complete request head not yet answered.
    std::atomic<size_t> requestsInFlight{0};
    std::atomic<bool> stopping{false};
    // Set once the stop is over, answered or cut: nothing is posted to the
    // I/O context after that.
    std::atomic<bool> stopEnded{false};
    CConnectionRegistry registry;
    boost::asio::io_context ioContext;
    // On a strand of its own: its accept handlers run on any I/O thread, and
    // the stop closes it from another; an acceptor is not safe to use from
    // two threads at once. The stop's signals and timer share the strand.
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::signal_set stopSignals;
    boost::asio::steady_timer stopGraceTimer;
    CWorkerPool pool;
    CTrustedProxies trustedProxies;
    // Set for HTTPS; every connection then starts with a TLS handshake.
    std::unique_ptr<boost::asio::ssl::context> tls;
};
