// One connection of the HTTP server, over plain TCP (beast::tcp_stream) or
// over TLS (beast::ssl_stream of one): reads requests one after the other,
// each head within its deadline and each body within its limit, and writes
// the answers. Only the start (the TLS handshake) and the end (TLS's
// close_notify) differ between the two. An answer with a producer is
// written chunked, piece by piece (streamed_body.h). When the server stops,
// a connection waiting for a request closes at once, one serving a request
// closes after its answer, and one streaming an answer before its next piece.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "apiserver/http/connection_registry.h"
#include "apiserver/http/http_server_state.h"
#include "apiserver/http/request_framing.h"
#include "apiserver/http/streamed_body.h"

using CPlainStream = boost::beast::tcp_stream;
using CTlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

template <class Stream>
class CHttpSession : public CHttpConnection,
                     public std::enable_shared_from_this<CHttpSession<Stream>> {
  public:
    using tcp = boost::asio::ip::tcp;

    // `streamArgs` follow the socket into the stream's constructor (the TLS
    // context for a CTlsStream).
    template <class... StreamArgs>
    CHttpSession(CHttpServerState& server, tcp::socket socket, StreamArgs&... streamArgs)
        : stream(std::move(socket), streamArgs...), server(server), limits(server.limits) {
        ++server.connections;
        boost::beast::error_code ignored;
        clientAddress =
            NormalAddress(Lowest().socket().remote_endpoint(ignored).address().to_string());
        fromTrustedProxy = server.trustedProxies.Contains(clientAddress);
        headDue = Clock::now() + limits.headDeadline;
    }
    ~CHttpSession() override {
        EnterPhase(EPhase::kEnding);
        if (registered) {
            server.registry.Remove(registration);
        }
        server.ConnectionClosed();
    }

    void Start() {
        registration = server.registry.Add(this->shared_from_this(), clientAddress);
        registered = true;
        if constexpr (kTls) {
            // The handshake counts against the first request's head deadline.
            Lowest().expires_at(headDue);
            stream.async_handshake(boost::asio::ssl::stream_base::server,
                                   [self = this->shared_from_this()](boost::beast::error_code ec) {
                                       ec ? self->Close() : self->ReadHead();
                                   });
        } else {
            ReadHead();
        }
    }

    void OnServerStop() override {
        boost::asio::post(stream.get_executor(),
                          [self = this->shared_from_this()] { self->CloseIfIdle(); });
    }

    void OnShed() override {
        boost::asio::post(stream.get_executor(), [self = this->shared_from_this()] {
            if (self->phase != EPhase::kServing) {
                self->Close();
            }
        });
    }

  private:
    using Clock = std::chrono::steady_clock;
    // kServing: from a complete request head until its answer is written.
    enum class EPhase { kStarting, kAwaitingHead, kServing, kEnding };
    static constexpr bool kTls = std::is_same_v<Stream, CTlsStream>;
    // A client refused in the middle of sending is read from (and the bytes
    // dropped) this long after the answer, so that the close does not reset
    // the connection before the client has read the answer.
    static constexpr std::chrono::seconds kLingerTime{2};
    static constexpr size_t kLingerReadBytes = 64 * 1024;
    static constexpr size_t kBodyReadBytes = 64 * 1024;
    // What the first read of a kept-alive connection's next request takes.
    static constexpr size_t kFirstReadBytes = 16 * 1024;
    static constexpr int kBusyRetryAfterSeconds = 1;
    static constexpr std::chrono::milliseconds kBusyProducerRetry{10};
    static constexpr int kHttpVersion = 11;
    static constexpr const char* kAllowedMethods = "GET, POST, PUT";
    // The refusal of a body whose length the head does not make plain.
    static constexpr const char* kUnclearFraming = "unclear body framing";
    static constexpr const char* kForwardedFor = "X-Forwarded-For";

    static bool Allowed(boost::beast::http::verb method) {
        using boost::beast::http::verb;
        return method == verb::get || method == verb::post || method == verb::put;
    }

    boost::beast::tcp_stream& Lowest() { return boost::beast::get_lowest_layer(stream); }

    // Keeps the server's count of requests in flight, and tells the
    // registry which connections wait for a request head (and may be shed).
    void EnterPhase(EPhase next) {
        if (phase == EPhase::kServing) {
            --server.requestsInFlight;
        }
        if (next == EPhase::kServing) {
            ++server.requestsInFlight;
        }
        if (registered && next != phase) {
            if (next == EPhase::kAwaitingHead) {
                server.registry.AwaitingHead(registration, requestsRead > 1);
            } else if (next == EPhase::kServing) {
                server.registry.NotAwaitingHead(registration);
            } else {
                server.registry.Ending(registration);
            }
        }
        phase = next;
    }

    // On the server's stop. A request whose first bytes have come is in
    // flight and is served; a connection that has no request is closed.
    void CloseIfIdle() {
        boost::beast::error_code ignored;
        const bool requestBegun = buffer.size() > 0 || Lowest().socket().available(ignored) > 0;
        if (phase == EPhase::kStarting || (phase == EPhase::kAwaitingHead && !requestBegun)) {
            Close();
        }
    }

    void ReadHead() {
        if (server.stopping) {
            Close();
            return;
        }
        ++requestsRead;
        EnterPhase(EPhase::kAwaitingHead);
        request = CHttpRequest();
        parser.emplace();
        parser->header_limit(static_cast<std::uint32_t>(limits.maxHeadBytes));
        parser->body_limit(limits.maxBodyBytes);
        Lowest().expires_at(headDue);
        boost::beast::http::async_read_header(
            stream, buffer, *parser,
            [self = this->shared_from_this()](boost::beast::error_code ec, size_t) {
                self->OnHead(ec);
            });
    }

    // After a kept-alive answer: the next request has the idle time to
    // begin, then the head deadline to be complete. A connection that stays
    // silent is closed without an answer, as the client expects of an idle
    // one.
    void AwaitNextRequest() {
        if (buffer.size() > 0) {
            // Pipelined: the next request is already here.
            headDue = Clock::now() + limits.headDeadline;
            ReadHead();
            return;
        }
        EnterPhase(EPhase::kAwaitingHead);
        Lowest().expires_after(limits.keepAliveIdle);
        stream.async_read_some(
            buffer.prepare(kFirstReadBytes),
            [self = this->shared_from_this()](boost::beast::error_code ec, size_t received) {
                self->buffer.commit(received);
                if (ec) {
                    self->Close();
                    return;
                }
                self->headDue = Clock::now() + self->limits.headDeadline;
                self->ReadHead();
            });
    }

    void OnHead(boost::beast::error_code ec) {
        namespace http = boost::beast::http;
        EnterPhase(EPhase::kServing);
        if (EndedByReadError(ec)) {
            return;
        }
        const auto& head = parser->get();
        request.method = std::string(head.method_string());
        request.target = std::string(head.target());
        request.clientAddress = fromTrustedProxy ? ForwardedClient(head) : clientAddress;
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
        if (!RequestFramingIsClear(head)) {
            Refuse(TextAnswer(400, kUnclearFraming));
            return;
        }
        if (boost::beast::iequals(head[http::field::expect], "100-continue")) {
            auto proceed = std::make_shared<http::response<http::empty_body>>(
                http::status::continue_, kHttpVersion);
            Lowest().expires_after(limits.writeDeadline);
            http::async_write(
                stream, *proceed,
                [self = this->shared_from_this(), proceed](boost::beast::error_code ec, size_t) {
                    ec ? self->Close() : self->ReadBody();
                });
            return;
        }
        ReadBody();
    }

    // The client a trusted proxy names; the head's size limit bounds the
    // fields joined here.
    template <class Head>
    std::string ForwardedClient(const Head& head) const {
        std::string forwardedFor;
        auto fields = head.equal_range(kForwardedFor);
        for (auto field = fields.first; field != fields.second; ++field) {
            forwardedFor += (field == fields.first ? "" : ",") + std::string(field->value());
        }
        return server.trustedProxies.ClientAddress(clientAddress, forwardedFor);
    }

    void ReadBody() {
        Lowest().expires_after(limits.bodyDeadline);
        parser->eager(true);
        ParseBody();
    }

    // Reads the body with reads of its own rather than http::async_read,
    // whose buffer grows without bound while a chunk line never ends. What
    // the parser leaves in the buffer is the start of one such line.
    void ParseBody() {
        boost::beast::error_code ec;
        if (!parser->is_done() && buffer.size() > 0) {
            buffer.consume(parser->put(buffer.data(), ec));
            if (ec == boost::beast::http::error::need_more) {
                ec = {};
            }
        }
        if (ec || parser->is_done()) {
            OnBody(ec);
            return;
        }
        if (buffer.size() > limits.maxChunkLineBytes) {
            Refuse(TextAnswer(400, "chunk line too long"));
            return;
        }
        stream.async_read_some(
            buffer.prepare(kBodyReadBytes),
            [self = this->shared_from_this()](boost::beast::error_code ec, size_t read) {
                self->buffer.commit(read);
                ec ? self->OnBody(ec) : self->ParseBody();
            });
    }

    void OnBody(boost::beast::error_code ec) {
        if (EndedByReadError(ec)) {
            return;
        }
        // The stop closed the connection while the request, already read
        // from the socket, was still being parsed: its answer could not be
        // written, so it is not handled either (a stored report is answered).
        if (!Lowest().socket().is_open()) {
            return;
        }
        boost::beast::http::request<boost::beast::http::string_body> message = parser->release();
        request.body = std::move(message.body());
        request.authorization = std::string(message[boost::beast::http::field::authorization]);
        keepAlive = message.keep_alive();
        // The handler's own time is not the client's fault.
        Lowest().expires_never();
        auto self = this->shared_from_this();
        bool queued = server.pool.TrySubmit([self] {
            CHttpAnswer answer = self->server.handler(self->request);
            boost::asio::post(self->stream.get_executor(),
                              [self, answer = std::move(answer)] { self->Deliver(answer); });
        });
        if (!queued) {
            Write(RetryLaterAnswer(503, "server busy", kBusyRetryAfterSeconds), false);
        }
    }

    // Ends the exchange when reading failed: a limit or a body whose framing
    // is unclear gets its answer; a passed deadline, a closed connection or
    // other bytes that are not HTTP close it. False when there was no error.
    bool EndedByReadError(boost::beast::error_code ec) {
        namespace http = boost::beast::http;
        if (ec == http::error::bad_transfer_encoding || ec == http::error::bad_content_length ||
            ec == http::error::bad_chunk || ec == http::error::bad_chunk_extension) {
            Refuse(TextAnswer(400, kUnclearFraming));
        } else if (ec == http::error::header_limit) {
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
        auto timer =
            std::make_shared<boost::asio::steady_timer>(stream.get_executor(), answer.holdFor);
        timer->async_wait([self = this->shared_from_this(), timer, answer](
                              boost::beast::error_code) { self->Write(answer, self->keepAlive); });
    }

    // Answers a request whose body was not read, then closes.
    void Refuse(const CHttpAnswer& answer) {
        if (request.method.empty()) {
            request.method = "-";
            request.target = "-";
            request.clientAddress = clientAddress;
        }
        Write(answer, false);
    }

    void Write(const CHttpAnswer& answer, bool keepOpen) {
        namespace http = boost::beast::http;
        // Once the server stops, each answer is its connection's last; so is
        // the answer to a connection's last request, and it says so, so that
        // no client (a proxy above all) sends another on it.
        keepOpen = keepOpen && !server.stopping && requestsRead < limits.maxRequestsPerConnection;
        server.logger(request, answer);
        if (answer.producer && request.method != "HEAD") {
            WriteStreamed(answer, keepOpen);
            return;
        }
        auto response = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(answer.status), kHttpVersion);
        SetHead(*response, answer);
        // An answer to HEAD has no body.
        if (request.method != "HEAD") {
            response->body() = answer.body;
        }
        response->keep_alive(keepOpen);
        response->prepare_payload();
        Lowest().expires_after(limits.writeDeadline);
        http::async_write(stream, *response,
                          [self = this->shared_from_this(), response, keepOpen](
                              boost::beast::error_code ec, size_t) {
                              if (ec) {
                                  self->Close();
                              } else if (keepOpen && !self->server.stopping) {
                                  self->AwaitNextRequest();
                              } else {
                                  self->Linger();
                              }
                          });
    }

    template <class Response>
    static void SetHead(Response& response, const CHttpAnswer& answer) {
        response.set(boost::beast::http::field::content_type, answer.contentType);
        // No browser may take an answer for anything but its stated type.
        response.set("X-Content-Type-Options", "nosniff");
        for (const auto& header : answer.headers) {
            response.set(header.first, header.second);
        }
    }

    // A streamed answer's producer, and the piece it fills again and again,
    // so that its buffer is allocated once for the whole answer.
    struct SStream {
        std::shared_ptr<CBodyProducer> producer;
        std::string piece;
        bool keepOpen = false;
    };

    // The head of a streamed answer, then its producer's pieces as chunks,
    // each written within the write deadline.
    void WriteStreamed(const CHttpAnswer& answer, bool keepOpen) {
        namespace http = boost::beast::http;
        auto response = std::make_shared<http::response<http::empty_body>>(
            static_cast<http::status>(answer.status), kHttpVersion);
        SetHead(*response, answer);
        response->keep_alive(keepOpen);
        response->chunked(true);
        auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*response);
        auto streamed = std::make_shared<SStream>();
        streamed->producer = answer.producer;
        streamed->keepOpen = keepOpen;
        Lowest().expires_after(limits.writeDeadline);
        http::async_write_header(stream, *serializer,
                                 [self = this->shared_from_this(), response, serializer,
                                  streamed](boost::beast::error_code ec, size_t) {
                                     ec ? self->Close() : self->Produce(streamed);
                                 });
    }

    // Asks the producer for its next piece on a worker thread, so that
    // the I/O threads never wait for it; with every worker busy, asks again
    // a little later.
    void Produce(const std::shared_ptr<SStream>& streamed) {
        if (server.stopping) {
            Close();
            return;
        }
        // The producer's own time is not the client's fault.
        Lowest().expires_never();
        auto self = this->shared_from_this();
        bool queued = server.pool.TrySubmit([self, streamed] {
            EBodyPiece got = streamed->producer->Next(streamed->piece);
            boost::asio::post(self->stream.get_executor(),
                              [self, streamed, got] { self->WritePiece(streamed, got); });
        });
        if (!queued) {
            auto timer = std::make_shared<boost::asio::steady_timer>(stream.get_executor(),
                                                                     kBusyProducerRetry);
            timer->async_wait([self, timer, streamed](boost::beast::error_code) {
                self->Produce(streamed);
            });
        }
    }

    void WritePiece(const std::shared_ptr<SStream>& streamed, EBodyPiece got) {
        namespace http = boost::beast::http;
        if (got == EBodyPiece::kFailed || server.stopping) {
            Close();
            return;
        }
        Lowest().expires_after(limits.writeDeadline);
        auto self = this->shared_from_this();
        if (got == EBodyPiece::kMore) {
            // An empty piece would be taken for the last chunk.
            if (streamed->piece.empty()) {
                Produce(streamed);
                return;
            }
            boost::asio::async_write(stream, http::make_chunk(boost::asio::buffer(streamed->piece)),
                                     [self, streamed](boost::beast::error_code ec, size_t) {
                                         ec ? self->Close() : self->Produce(streamed);
                                     });
            return;
        }
        boost::asio::async_write(stream, http::make_chunk_last(),
                                 [self, streamed](boost::beast::error_code ec, size_t) {
                                     if (ec) {
                                         self->Close();
                                     } else if (streamed->keepOpen && !self->server.stopping) {
                                         self->AwaitNextRequest();
                                     } else {
                                         self->Linger();
                                     }
                                 });
    }

    // Ends the connection after its last answer: over TLS, first our
    // close_notify, so that the client knows the answer is complete.
    void Linger() {
        EnterPhase(EPhase::kEnding);
        if constexpr (kTls) {
            // Only ours: the connection is closed whether or not the client
            // answers with its own, so marking it received makes the
            // shutdown end once ours is written.
            SSL_set_shutdown(stream.native_handle(), SSL_RECEIVED_SHUTDOWN);
            Lowest().expires_after(limits.writeDeadline);
            stream.async_shutdown([self = this->shared_from_this()](boost::beast::error_code ec) {
                ec ? self->Close() : self->Drain();
            });
        } else {
            Drain();
        }
    }

    // Stops sending, then drops what the client still sends until it
    // closes or the linger time is over.
    void Drain() {
        boost::beast::error_code ignored;
        Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        Lowest().expires_after(kLingerTime);
        lingerBuffer.resize(kLingerReadBytes);
        DrainOnce();
    }
    void DrainOnce() {
        // Below TLS: what is left is dropped unread.
        Lowest().async_read_some(
            boost::asio::buffer(lingerBuffer),
            [self = this->shared_from_this()](boost::beast::error_code ec, size_t) {
                ec ? self->Close() : self->DrainOnce();
            });
    }

    void Close() {
        EnterPhase(EPhase::kEnding);
        boost::beast::error_code ignored;
        Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        Lowest().close();
    }

    Stream stream;
    CHttpServerState& server;
    const CHttpLimits& limits;
    // The peer's address.
    std::string clientAddress;
    bool fromTrustedProxy = false;
    // When the next request head must be in.
    Clock::time_point headDue;
    boost::beast::flat_buffer buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser;
    CHttpRequest request;
    bool keepAlive = false;
    size_t requestsRead = 0;
    std::vector<char> lingerBuffer;
    EPhase phase = EPhase::kStarting;
    bool registered = false;
    CConnectionRegistry::CEntry registration;
};
