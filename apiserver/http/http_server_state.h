// What every connection of the HTTP server shares: the limits, the handler
// and the logger, the I/O context, the worker pool and, for HTTPS, the TLS
// context.
#pragma once

#include <boost/asio.hpp>
#include <boost/asio/ssl/context.hpp>

#include <atomic>
#include <memory>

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
          stopSignals(ioContext, SIGINT, SIGTERM),
          pool(limits.workers, limits.maxQueuedRequests) {}

    void Accept();

    const CHttpLimits limits;
    const HttpHandler handler;
    const HttpLogger logger;
    std::atomic<size_t> connections{0};
    boost::asio::io_context ioContext;
    // On a strand of its own: its accept handlers run on any I/O thread, and
    // the stop closes it from another; an acceptor is not safe to use from
    // two threads at once.
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::signal_set stopSignals;
    CWorkerPool pool;
    // Set for HTTPS; every connection then starts with a TLS handshake.
    std::unique_ptr<boost::asio::ssl::context> tls;
};
