/*
 * Opens the listening socket, passes each accepted connection through the registry into a plain or
 * TLS session, and runs the I/O threads until the stop. The setup calls fill the shared
 * CHttpServerState, which the accept loop and the sessions read without a lock. They therefore
 * come before RunUntilStopSignal, which returns once the I/O context is stopped or out of work.
 */
#include "apiserver/http/http_server.h"

#include <thread>
#include <vector>

#include "apiserver/http/http_server_state.h"
#include "apiserver/http/http_session.h"
#include "apiserver/http/tls_context.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

void CHttpServerState::Accept() {
    // Each socket gets its own strand, so one session's handlers never overlap although several
    // threads run the context.
    acceptor.async_accept(asio::make_strand(ioContext), [this](beast::error_code ec,
                                                               tcp::socket socket) {
        // BeginStop closes the acceptor, which ends the loop here; after another accept error the
        // loop goes on.
        if (!acceptor.is_open()) {
            return;
        }
        if (!ec) {
            beast::error_code endpointError;
            const std::string address =
                NormalAddress(socket.remote_endpoint(endpointError).address().to_string());
            const size_t perAddress = trustedProxies.Contains(address)
                                          ? limits.maxConnections
                                          : limits.maxConnectionsPerAddress;
            // The endpoint error is tested first, so a peer already gone does not cause another
            // connection to be shed.
            if (endpointError || !registry.Admit(address, limits.maxConnections, perAddress)) {
                beast::error_code ignored;
                socket.close(ignored);
            } else if (tls) {
                // Start takes shared_from_this, so it needs the shared_ptr made first; afterwards
                // the pending handlers keep the session alive.
                std::make_shared<CHttpSession<CTlsStream>>(*this, std::move(socket), *tls)->Start();
            } else {
                std::make_shared<CHttpSession<CPlainStream>>(*this, std::move(socket))->Start();
            }
        }
        Accept();
    });
}

CHttpServer::CHttpServer(const CHttpLimits& limits, HttpHandler handler, HttpLogger logger)
    : impl(std::make_unique<CHttpServerState>(limits, std::move(handler), std::move(logger))) {}

CHttpServer::~CHttpServer() = default;

bool CHttpServer::UseTls(const std::string& certificateFile, const std::string& keyFile,
                         std::string& error) {
    impl->tls = MakeServerTlsContext(certificateFile, keyFile, error);
    return impl->tls != nullptr;
}

void CHttpServer::TrustProxies(const CTrustedProxies& proxies) {
    impl->trustedProxies = proxies;
}

bool CHttpServer::Bind(const std::string& host, int port, std::string& error) {
    beast::error_code ec;
    tcp::resolver resolver(impl->ioContext);
    auto endpoints = resolver.resolve(host, std::to_string(port),
                                      tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || endpoints.empty()) {
        error = "cannot resolve " + host;
        return false;
    }
    // Only the first resolved address is bound, even if the name has several.
    tcp::endpoint endpoint = *endpoints.begin();
    // Reusing an address left in TIME_WAIT is all a restart needs; no
    // SO_REUSEPORT, which would let a second server share a taken port.
    if (impl->acceptor.open(endpoint.protocol(), ec) ||
        impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec) ||
        impl->acceptor.bind(endpoint, ec) ||
        impl->acceptor.listen(asio::socket_base::max_listen_connections, ec)) {
        error = ec.message();
        return false;
    }
    return true;
}

// Asks the socket itself, so after binding port 0 this is the port the system chose.
int CHttpServer::Port() const {
    beast::error_code ignored;
    return impl->acceptor.local_endpoint(ignored).port();
}

void CHttpServer::RunUntilStopSignal(const HttpNotice& notice) {
    impl->notice = notice;
    // The signal wait and the first accept are queued before run(), which would return at once
    // without work.
    impl->WaitForStopSignal();
    impl->Accept();
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread also runs the context: ioThreads 2 adds one thread.
    for (size_t i = 1; i < impl->limits.ioThreads; ++i) {
        threads.emplace_back([this] { impl->ioContext.run(); });
    }
    impl->ioContext.run();
    for (std::thread& thread : threads) {
        thread.join();
    }
}
