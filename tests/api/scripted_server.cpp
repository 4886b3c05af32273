/*
 * Plays an HTTP server on one background thread, which the constructor starts once the socket
 * listens and the destructor stops and joins. Serve takes a connection and Handle reads the
 * request, records it, asks the script for the answer, sends it and waits for the client to close.
 * Recording comes before answering, so a test that has its answer finds the request in Requests().
 * The list is shared under the mutex; the stop flag and the count of closed connections are
 * atomics.
 */
#include "tests/api/scripted_server.h"

#include <chrono>
#include <cstdlib>

namespace {

// Also bounds how long an idle wait takes to notice `stopping`.
constexpr int kPollMs = 50;
// Bounds a stuck client; every test exchange is far quicker.
constexpr int kIoTimeoutMs = 10000;
constexpr size_t kChunk = 16384;

}  // namespace

std::string CRecordedRequest::Target() const {
    size_t first = requestLine.find(' ');
    size_t last = requestLine.rfind(' ');
    // In "POST /api/login HTTP/1.1" the spaces are at 4 and 15, giving 10 characters from 5. With
    // one space or none the two positions are equal and the target is empty.
    return first == last ? std::string() : requestLine.substr(first + 1, last - first - 1);
}

// Matching is case-sensitive and expects exactly one colon and space after the name.
std::string CRecordedRequest::Header(const std::string& name) const {
    std::string prefix = name + ": ";
    size_t pos = 0;
    while (pos < headerBlock.size()) {
        size_t end = headerBlock.find("\r\n", pos);
        // The block is stored without its final line break, so the last line ends with the text.
        if (end == std::string::npos) {
            end = headerBlock.size();
        }
        if (headerBlock.compare(pos, prefix.size(), prefix) == 0) {
            return headerBlock.substr(pos + prefix.size(), end - pos - prefix.size());
        }
        pos = end + 2;
    }
    return std::string();
}

bool CRecordedRequest::HasHeader(const std::string& name) const {
    // The added line break lets the first line match too, while "Length" does not match inside
    // "Content-Length".
    return ("\r\n" + headerBlock).find("\r\n" + name + ": ") != std::string::npos;
}

std::string HttpResponse(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " Scripted\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nContent-Type: text/plain\r\n\r\n" + body;
}

CScriptedServer::CScriptedServer(Script script) : script(std::move(script)) {
    uint16_t boundPort = 0;
    // Port 0 lets the system choose a free port. On failure `port` stays 0, so Ready() is false
    // and no thread starts.
    listener = platform::ListenLoopback(0, boundPort);
    if (listener == platform::kInvalidSocket) {
        return;
    }
    port = boundPort;
    thread = std::thread([this] { Serve(); });
}

CScriptedServer::~CScriptedServer() {
    stopping = true;
    if (thread.joinable()) {
        // The thread uses the listener until it ends, so the join must come before the close.
        thread.join();
    }
    platform::CloseSocket(listener);
}

std::string CScriptedServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port) + "/api/";
}

std::vector<CRecordedRequest> CScriptedServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

bool CScriptedServer::WaitForClosed(int count, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // `count` is the total since the start, not the number of further closings.
    while (closedByClient < count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void CScriptedServer::Serve() {
    while (!stopping) {
        if (!platform::WaitReadable(listener, kPollMs)) {
            continue;
        }
        platform::SocketHandle connection = platform::AcceptConnection(listener);
        if (connection != platform::kInvalidSocket) {
            Handle(connection);
            platform::CloseSocket(connection);
        }
    }
}

void CScriptedServer::Handle(platform::SocketHandle connection) {
    std::string text;
    char buffer[kChunk];
    size_t headerEnd = std::string::npos;
    size_t bodyLength = 0;
    // Read the header block, then as many body bytes as it announces.
    while (headerEnd == std::string::npos || text.size() < headerEnd + 4 + bodyLength) {
        // A client that goes silent or closes early is dropped here: its request is neither
        // recorded nor counted as closed.
        if (stopping || !platform::WaitReadable(connection, kIoTimeoutMs)) {
            return;
        }
        int n = platform::ReceiveBytes(connection, buffer, sizeof(buffer), platform::kNoTimeLimit);
        if (n <= 0) {
            return;
        }
        text.append(buffer, static_cast<size_t>(n));
        if (headerEnd == std::string::npos &&
            (headerEnd = text.find("\r\n\r\n")) != std::string::npos) {
            size_t pos = text.find("\r\nContent-Length: ");
            // A match beyond the header block would be body text. The 18 below is the length of
            // the searched string, line breaks included.
            if (pos != std::string::npos && pos < headerEnd) {
                bodyLength = std::strtoul(text.c_str() + pos + 18, nullptr, 10);
            }
        }
    }
    CRecordedRequest request;
    size_t lineEnd = text.find("\r\n");
    request.requestLine = text.substr(0, lineEnd);
    // Without header lines the first line break already begins the blank line, so both positions
    // are equal and the length would underflow.
    request.headerBlock =
        lineEnd < headerEnd ? text.substr(lineEnd + 2, headerEnd - lineEnd - 2) : std::string();
    request.body = text.substr(headerEnd + 4, bodyLength);
    int index = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        index = static_cast<int>(requests.size());
        requests.push_back(request);
    }
    // Called after the lock is released, so a script may itself call Requests().
    std::string response = script(request, index);
    size_t sent = 0;
    while (sent < response.size() && !stopping) {
        int n = platform::SendBytes(connection, response.data() + sent,
                                    static_cast<int>(response.size() - sent), kIoTimeoutMs);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
    // The client ends the exchange by closing; note when it does.
    while (!stopping) {
        if (!platform::WaitReadable(connection, kPollMs)) {
            continue;
        }
        int n = platform::ReceiveBytes(connection, buffer, sizeof(buffer), platform::kNoTimeLimit);
        if (n <= 0) {
            ++closedByClient;
            return;
        }
    }
}
