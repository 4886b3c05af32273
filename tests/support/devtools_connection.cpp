/*
 * Speaks the DevTools protocol over one WebSocket: numbered JSON commands go out, and answers and
 * events come back mixed on the same stream. Open() must succeed before Call() can be used. Call()
 * and WaitForEvent() both read through ReceiveOne(), which queues events in `events` and hands
 * answers back by id, so an event that arrives during a call is kept for a later wait. Apart from
 * teardown, the io_context runs only inside RunUntil(), on the caller's thread, so nothing is
 * received between calls.
 */
#include "tests/support/devtools_connection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>

#include "webapi/stats_writer.h"

namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// A steady clock keeps changes of the system time from shortening or stretching a deadline.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The operations run asynchronously and the context runs only until the
// operation is done or the deadline passes, so nothing can block for good.
// A read that outlives its wait stays pending for the next one.
struct CDevToolsConnection::SSocket {
    // Declared before the stream, so it is destroyed after the stream that uses it.
    net::io_context io;
    beast::websocket::stream<beast::tcp_stream> stream{io};
    beast::flat_buffer buffer;
    // True while an async_read is outstanding, even across a wait that timed out; the read's
    // handler sets readDone and readError.
    bool reading = false;
    bool readDone = false;
    beast::error_code readError;

    // Runs the context until `done` or `deadlineMs`; whether `done`.
    bool RunUntil(const bool& done, int64_t deadlineMs) {
        // A context that has run out of work stays stopped and would run no further handler
        // without this.
        io.restart();
        while (!done) {
            // Worked out again each round, because one operation can take several handlers and
            // together they must fit the same deadline.
            int64_t left = deadlineMs - SteadyMs();
            if (left <= 0) {
                return false;
            }
            io.run_one_for(std::chrono::milliseconds(left));
        }
        return true;
    }

    ~SSocket() {
        beast::error_code ignored;
        // The socket is closed without a WebSocket closing handshake, which would mean waiting for
        // the browser.
        beast::get_lowest_layer(stream).socket().close(ignored);
        io.restart();
        io.poll();  // the cancelled operations end while their state lives
    }
};

CDevToolsConnection::CDevToolsConnection() = default;
CDevToolsConnection::~CDevToolsConnection() = default;

bool CDevToolsConnection::Open(const std::string& url, int timeoutMs, std::string& error) {
    const std::string scheme = "ws://";
    size_t hostEnd = url.find('/', scheme.size());
    size_t colon = url.rfind(':', hostEnd);
    if (url.compare(0, scheme.size(), scheme) != 0 || hostEnd == std::string::npos ||
        colon == std::string::npos || colon < scheme.size()) {
        error = "not a ws:// address: " + url;
        return false;
    }
    const std::string host = url.substr(scheme.size(), colon - scheme.size());
    const std::string port = url.substr(colon + 1, hostEnd - colon - 1);
    // One deadline covers both connecting and the handshake.
    const int64_t deadline = SteadyMs() + timeoutMs;
    socket = std::make_unique<SSocket>();
    beast::error_code failure;
    bool done = false;
    tcp::resolver resolver(socket->io);
    tcp::resolver::results_type endpoints =
        resolver.resolve(host, port, tcp::resolver::numeric_host, failure);
    if (failure) {
        error = "cannot read " + host + ":" + port + ": " + failure.message();
        return false;
    }
    beast::get_lowest_layer(socket->stream)
        .async_connect(endpoints, [&](beast::error_code ec, const tcp::endpoint&) {
            failure = ec;
            done = true;
        });
    if (!socket->RunUntil(done, deadline) || failure) {
        error = "cannot connect to " + url + ": " + (done ? failure.message() : "timed out");
        return false;
    }
    done = false;
    socket->stream.async_handshake(host + ":" + port, url.substr(hostEnd),
                                   [&](beast::error_code ec) {
                                       failure = ec;
                                       done = true;
                                   });
    if (!socket->RunUntil(done, deadline) || failure) {
        error =
            "no WebSocket handshake with " + url + ": " + (done ? failure.message() : "timed out");
        return false;
    }
    socket->stream.text(true);
    return true;
}

bool CDevToolsConnection::ReceiveOne(int64_t deadlineMs, long& answerId, SJsonValue& message,
                                     std::string& error) {
    SSocket& s = *socket;
    // A stream allows one read at a time. If the previous wait timed out, its read is still
    // pending, so this call goes on waiting for that one instead of starting a second.
    if (!s.reading) {
        s.reading = true;
        s.readDone = false;
        s.stream.async_read(s.buffer, [&s](beast::error_code ec, size_t) {
            s.readError = ec;
            s.readDone = true;
        });
    }
    if (!s.RunUntil(s.readDone, deadlineMs)) {
        error = "the browser sent nothing in time";
        return false;
    }
    s.reading = false;
    if (s.readError) {
        error = "the DevTools connection failed: " + s.readError.message();
        return false;
    }
    std::string text = beast::buffers_to_string(s.buffer.data());
    // Without this the next message would be appended to the one just read.
    s.buffer.consume(s.buffer.size());
    if (!ParseJson(text, message, error)) {
        error = "the browser sent no JSON (" + error + "): " + text.substr(0, 200);
        return false;
    }
    const SJsonValue* id = message.Find("id");
    // Answers carry the id of their command and events carry none, so -1 marks an event.
    answerId = id != nullptr && id->kind == SJsonValue::EKind::kNumber
                   ? static_cast<long>(id->number)
                   : -1;
    if (answerId < 0) {
        SDevToolsEvent event;
        event.method = message.String("method");
        event.sessionId = message.String("sessionId");
        if (const SJsonValue* params = message.Find("params")) {
            event.params = *params;
        }
        events.push_back(std::move(event));
    }
    return true;
}

bool CDevToolsConnection::Call(const std::string& method, const std::string& params,
                               const std::string& sessionId, int timeoutMs, SJsonValue& result,
                               std::string& error) {
    if (!socket) {
        error = "not connected";
        return false;
    }
    const long id = ++lastId;
    // `params` is inserted as it is and must already be a JSON object, while an empty string
    // becomes {}. Id 7 with method "Page.enable" gives
    // {"id":7,"method":"Page.enable","params":{}}, plus a sessionId if one was passed.
    std::string text = "{\"id\":" + std::to_string(id) + ",\"method\":\"" + JsonEscape(method) +
                       "\",\"params\":" + (params.empty() ? "{}" : params);
    if (!sessionId.empty()) {
        text += ",\"sessionId\":\"" + JsonEscape(sessionId) + "\"";
    }
    text += "}";
    // Sending the command and waiting for its answer share this deadline.
    const int64_t deadline = SteadyMs() + timeoutMs;
    bool done = false;
    beast::error_code failure;
    socket->stream.async_write(net::buffer(text), [&](beast::error_code ec, size_t) {
        failure = ec;
        done = true;
    });
    if (!socket->RunUntil(done, deadline) || failure) {
        error = method + " not sent: " + (done ? failure.message() : "timed out");
        return false;
    }
    for (;;) {
        long answerId = -1;
        SJsonValue message;
        if (!ReceiveOne(deadline, answerId, message, error)) {
            error = method + ": " + error;
            return false;
        }
        // This is either an event, which ReceiveOne() has already queued, or a late answer to an
        // earlier call that gave up; the latter is dropped.
        if (answerId != id) {
            continue;
        }
        if (const SJsonValue* refusal = message.Find("error")) {
            error = method + " refused: " + refusal->String("message");
            return false;
        }
        const SJsonValue* answer = message.Find("result");
        // An answer without a `result` member still counts as success and gives a
        // default-constructed value.
        result = answer != nullptr ? *answer : SJsonValue();
        return true;
    }
}

bool CDevToolsConnection::WaitForEvent(const std::function<bool(const SDevToolsEvent&)>& match,
                                       int timeoutMs, SDevToolsEvent& event) {
    const int64_t deadline = SteadyMs() + timeoutMs;
    // Events before this index have been tested and did not match. New ones are added at the end,
    // so each is tested once per wait, and the queue must not be changed by `match`.
    size_t checked = 0;
    for (;;) {
        for (; checked < events.size(); ++checked) {
            if (match(events[checked])) {
                event = std::move(events[checked]);
                events.erase(events.begin() + static_cast<std::ptrdiff_t>(checked));
                return true;
            }
        }
        // Without a connection, only events already queued can satisfy the wait.
        if (!socket) {
            return false;
        }
        long answerId = -1;
        SJsonValue message;
        std::string error;
        // A timeout and a lost connection both end as false and the reason is not passed on, so
        // callers supply their own message. Unmatched events stay queued.
        if (!ReceiveOne(deadline, answerId, message, error)) {
            return false;
        }
    }
}
