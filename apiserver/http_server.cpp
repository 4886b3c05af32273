/*
 * Serves HTTP/1.1 with Boost.Beast: Bind opens the listening socket, and RunUntilStopSignal then
 * accepts connections and runs the I/O threads. A connection becomes a CSession, which its pending
 * callbacks keep alive through shared_from_this. A request passes from ReadHead through OnHead,
 * ReadBody and OnBody to the worker pool, where the handler runs; the answer is posted back to the
 * connection's strand for Deliver and Write. Write then starts the next ReadHead or ends in Linger
 * and Close. Sessions share the limits, connection count and pool, but their own callbacks run one
 * at a time on their strand.
 */
#include "apiserver/http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "apiserver/worker_pool.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// A client refused in the middle of sending is read from (and the bytes
// dropped) this long after the answer, so that the close does not reset the
// connection before the client has read the answer.
constexpr std::chrono::seconds kLingerTime{2};
constexpr size_t kLingerReadBytes = 64 * 1024;
constexpr int kBusyRetryAfterSeconds = 1;
constexpr int kHttpVersion = 11;
const char kAllowedMethods[] = "GET, POST, PUT";

bool Allowed(http::verb method) {
    return method == http::verb::get || method == http::verb::post || method == http::verb::put;
}

}  // namespace

class CHttpServerState {
  public:
    CHttpServerState(const CHttpLimits& limits, HttpHandler handler, HttpLogger logger)
        : limits(limits),
          handler(std::move(handler)),
          logger(std::move(logger)),
          ioContext(static_cast<int>(limits.ioThreads)),
          acceptor(ioContext),
          stopSignals(ioContext, SIGINT, SIGTERM),
          pool(limits.workers, limits.maxQueuedRequests) {}

    void Accept();

    const CHttpLimits limits;
    const HttpHandler handler;
    const HttpLogger logger;
    // Declared before ioContext and so destroyed after it: callbacks still pending when the
    // io_context goes may hold the last reference to a CSession, whose destructor decrements this
    // count.
    std::atomic<size_t> connections{0};
    asio::io_context ioContext;
    tcp::acceptor acceptor;
    asio::signal_set stopSignals;
    // Declared last and so destroyed first, while the io_context that its jobs post answers to
    // still exists.
    CWorkerPool pool;
};

namespace {

// One connection: reads requests one after the other, each head within its
// deadline and each body within its limit, and writes the answers.
class CSession : public std::enable_shared_from_this<CSession> {
  public:
    CSession(tcp::socket socket, CHttpServerState& server)
        : stream(std::move(socket)), server(server), limits(server.limits) {
        // Counted from construction to destruction, so a session that lingers or waits for its
        // handler still takes a place under maxConnections.
        ++server.connections;
        beast::error_code ignored;
        // The error_code overload does not throw: if the peer has already gone, it returns a
        // default endpoint and the address reads 0.0.0.0.
        clientAddress = stream.socket().remote_endpoint(ignored).address().to_string();
    }
    ~CSession() { --server.connections; }

    void ReadHead() {
        // With a limit of 2, the third call closes the connection in place of reading.
        if (++requestsRead > limits.maxRequestsPerConnection) {
            Close();
            return;
        }
        // An empty method marks a head not yet read, which Refuse tests. A Beast parser reads one
        // message, so it is made anew, but `buffer` is kept because it may already hold the start
        // of the next request.
        request = CHttpRequest();
        parser.emplace();
        parser->header_limit(static_cast<std::uint32_t>(limits.maxHeadBytes));
        parser->body_limit(limits.maxBodyBytes);
        // On a kept-alive connection this deadline also covers the idle wait before the next
        // request's first byte.
        stream.expires_after(limits.headDeadline);
        http::async_read_header(
            stream, buffer, *parser,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHead(ec); });
    }

  private:
    void OnHead(beast::error_code ec) {
        if (EndedByReadError(ec)) {
            return;
        }
        const auto& head = parser->get();
        // Copied before the checks below so that a refused request is logged with its method and
        // target.
        request.method = std::string(head.method_string());
        request.target = std::string(head.target());
        request.clientAddress = clientAddress;
        if (static_cast<size_t>(std::distance(head.begin(), head.end())) > limits.maxHeaderFields) {
            Refuse(TextAnswer(431, "too many header fields"));
            return;
        }
        if (!Allowed(head.method())) {
            CHttpAnswer answer = TextAnswer(405, "method not allowed");
            answer.headers.emplace_back("Allow", kAllowedMethods);
            Refuse(answer);
            return;
        }
        // Such a client holds its body back until it gets the interim 100 answer. The checks above
        // come first, so a refused client is not asked to send the body.
        if (beast::iequals(head[http::field::expect], "100-continue")) {
            auto proceed = std::make_shared<http::response<http::empty_body>>(
                http::status::continue_, kHttpVersion);
            stream.expires_after(limits.writeDeadline);
            // The callback captures `proceed` because the message must outlive the asynchronous
            // write.
            http::async_write(stream, *proceed,
                              [self = shared_from_this(), proceed](beast::error_code ec, size_t) {
                                  ec ? self->Close() : self->ReadBody();
                              });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        stream.expires_after(limits.bodyDeadline);
        http::async_read(
            stream, buffer, *parser,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnBody(ec); });
    }

    void OnBody(beast::error_code ec) {
        if (EndedByReadError(ec)) {
            return;
        }
        http::request<http::string_body> message = parser->release();
        request.body = std::move(message.body());
        request.authorization = std::string(message[http::field::authorization]);
        keepAlive = message.keep_alive();
        // The handler's own time is not the client's fault.
        stream.expires_never();
        auto self = shared_from_this();
        // The job runs on a worker thread and holds `self`, so the session outlives the handler.
        // The stream is not used from there: the answer goes back through its executor. No read or
        // write is pending meanwhile, so nothing changes `request` under the handler.
        bool queued = server.pool.TrySubmit([self] {
            CHttpAnswer answer = self->server.handler(self->request);
            asio::post(self->stream.get_executor(),
                       [self, answer = std::move(answer)] { self->Deliver(answer); });
        });
        if (!queued) {
            // The connection closes after this answer, although the body was read in full.
            Write(RetryLaterAnswer(503, "server busy", kBusyRetryAfterSeconds), false);
        }
    }

    // Ends the exchange when reading failed: a limit gets its answer; a
    // passed deadline, a closed connection or bytes that are not HTTP close
    // it. False when there was no error.
    bool EndedByReadError(beast::error_code ec) {
        if (ec == http::error::header_limit) {
            Refuse(TextAnswer(431, "request head too large"));
        } else if (ec == http::error::body_limit) {
            // Also for a declared length above the limit, before any body.
            Refuse(TextAnswer(413, "request body too large"));
        } else if (ec) {
            Close();
        }
        return static_cast<bool>(ec);
    }

    // Writes a handler's answer, after its hold time.
    void Deliver(const CHttpAnswer& answer) {
        if (answer.holdFor.count() <= 0) {
            Write(answer, keepAlive);
            return;
        }
        // The callback holds the timer, which would otherwise be destroyed on return and cancel
        // its own wait. No read is pending, so a client that leaves during the hold is noticed at
        // the write.
        auto timer = std::make_shared<asio::steady_timer>(stream.get_executor(), answer.holdFor);
        timer->async_wait([self = shared_from_this(), timer, answer](beast::error_code) {
            self->Write(answer, self->keepAlive);
        });
    }

    // Answers a request whose body was not read, then closes.
    void Refuse(const CHttpAnswer& answer) {
        // A limit hit while the head is read ends OnHead before it fills `request`, so the logger
        // gets "-" for the method and target.
        if (request.method.empty()) {
            request.method = "-";
            request.target = "-";
            request.clientAddress = clientAddress;
        }
        Write(answer, false);
    }

    void Write(const CHttpAnswer& answer, bool keepOpen) {
        // Logged before the write, so an answer that fails to reach the client is logged too.
        server.logger(request, answer);
        auto response = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(answer.status), kHttpVersion);
        response->set(http::field::content_type, answer.contentType);
        for (const auto& header : answer.headers) {
            // set replaces a field of the same name: a Content-Type given here overrides the one
            // above, and of two equal names the last wins.
            response->set(header.first, header.second);
        }
        // An answer to HEAD has no body.
        if (request.method != "HEAD") {
            response->body() = answer.body;
        }
        response->keep_alive(keepOpen);
        // Sets Content-Length from the body, so it must follow the body's assignment; on a kept
        // connection the client needs it to find the end of the answer.
        response->prepare_payload();
        stream.expires_after(limits.writeDeadline);
        http::async_write(
            stream, *response,
            [self = shared_from_this(), response, keepOpen](beast::error_code ec, size_t) {
                if (ec) {
                    self->Close();
                } else if (keepOpen) {
                    self->ReadHead();
                } else {
                    self->Linger();
                }
            });
    }

    // Stops sending, then drops what the client still sends until it
    // closes or the linger time is over.
    void Linger() {
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Set once and not renewed by DrainOnce, so a client that keeps sending is still cut off
        // after two seconds.
        stream.expires_after(kLingerTime);
        lingerBuffer.resize(kLingerReadBytes);
        DrainOnce();
    }
    void DrainOnce() {
        stream.async_read_some(asio::buffer(lingerBuffer),
                               [self = shared_from_this()](beast::error_code ec, size_t) {
                                   ec ? self->Close() : self->DrainOnce();
                               });
    }

    // Starts no new operation, so the session is destroyed once the last callback holding it is
    // gone.
    void Close() {
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream.close();
    }

    beast::tcp_stream stream;
    CHttpServerState& server;
    const CHttpLimits& limits;
    std::string clientAddress;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    CHttpRequest request;
    bool keepAlive = false;
    size_t requestsRead = 0;
    std::vector<char> lingerBuffer;
};

}  // namespace

void CHttpServerState::Accept() {
    acceptor.async_accept(
        asio::make_strand(ioContext), [this](beast::error_code ec, tcp::socket socket) {
            // The stop signal closed the acceptor; not calling Accept again ends the loop.
            if (!acceptor.is_open()) {
                return;
            }
            if (!ec) {
                // With a limit of 2 and two live sessions, a third socket is closed without an
                // HTTP answer.
                if (connections >= limits.maxConnections) {
                    beast::error_code ignored;
                    socket.close(ignored);
                } else {
                    std::make_shared<CSession>(std::move(socket), *this)->ReadHead();
                }
            }
            Accept();
        });
}

CHttpServer::CHttpServer(const CHttpLimits& limits, HttpHandler handler, HttpLogger logger)
    : impl(std::make_unique<CHttpServerState>(limits, std::move(handler), std::move(logger))) {}

CHttpServer::~CHttpServer() = default;

bool CHttpServer::Bind(const std::string& host, int port, std::string& error) {
    beast::error_code ec;
    tcp::resolver resolver(impl->ioContext);
    auto endpoints = resolver.resolve(host, std::to_string(port),
                                      tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || endpoints.empty()) {
        error = "cannot resolve " + host;
        return false;
    }
    tcp::endpoint endpoint = *endpoints.begin();
    // Reusing an address left in TIME_WAIT is all a restart needs; no
    // SO_REUSEPORT, which would let a second server share a taken port.
    if (impl->acceptor.open(endpoint.protocol(), ec) ||
        impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec) ||
        impl->acceptor.bind(endpoint, ec) ||
        impl->acceptor.listen(asio::socket_base::max_listen_connections, ec)) {
        // The chain stops at its first failing step, so `ec` still holds that step's error.
        error = ec.message();
        return false;
    }
    return true;
}

int CHttpServer::Port() const {
    beast::error_code ignored;
    // After a Bind to port 0 this gives the port the system chose. Without an open acceptor it
    // gives 0, the port of a default endpoint.
    return impl->acceptor.local_endpoint(ignored).port();
}

void CHttpServer::RunUntilStopSignal() {
    // The signal set is registered when the state is constructed and queues what arrives before
    // this wait, so a signal during Bind still stops the server.
    impl->stopSignals.async_wait([this](beast::error_code, int) {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        // Makes the run() calls return without waiting for open connections to finish.
        impl->ioContext.stop();
    });
    impl->Accept();
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread is an I/O thread too: with ioThreads at 4, three
    // are started here.
    for (size_t i = 1; i < impl->limits.ioThreads; ++i) {
        threads.emplace_back([this] { impl->ioContext.run(); });
    }
    impl->ioContext.run();
    for (std::thread& thread : threads) {
        thread.join();
    }
}
