/*
 * Talks HTTP/1.1 to a server on the loopback address over plain sockets, so that a test decides
 * the bytes sent and sees the bytes that come back. For a single exchange, the built request asks
 * the server to close, the answer is read until the connection ends, and the text is then split
 * into status, headers and body. For several requests on one socket, a connection object sends
 * pieces as told and gathers what arrives in `received`. Its waits share one read loop and search
 * all of `received`, so callers clear it between answers.
 */
#include "tests/apiserver/raw_http.h"
#include "tests/support/slow_build.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

namespace {

// Bounds a hung server only.
constexpr int kReadTimeoutMs = ScaledMs(20000);

// A socket bound to `sourceAddress` and connected to 127.0.0.1:`port`, or -1.
int ConnectFrom(int port, const std::string& sourceAddress) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in source{};
    source.sin_family = AF_INET;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The order matters: inet_pton fills the source address that bind then uses. The source port
    // stays 0, so the system picks a free one.
    if (inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string RawRequest(const std::string& method, const std::string& target,
                       const std::string& body, const std::string& authorization) {
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // RawExchange reads until the server closes; without this header it would sit out its timeout
    // on a kept-alive connection.
    text += "Connection: close\r\n";
    if (!authorization.empty()) {
        text += "Authorization: " + authorization + "\r\n";
    }
    if (!body.empty()) {
        text += "Content-Type: application/x-www-form-urlencoded\r\n";
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return text + "\r\n" + body;
}

CRawResponse RawExchange(int port, const std::string& request, const std::string& sourceAddress) {
    CRawResponse response;
    int fd = ConnectFrom(port, sourceAddress);
    if (fd < 0) {
        return response;
    }
    size_t sent = 0;
    while (sent < request.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that ends the test process.
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            close(fd);
            return response;
        }
        sent += static_cast<size_t>(n);
    }
    std::string text;
    char buffer[4096];
    pollfd waiter = {fd, POLLIN, 0};
    // The timeout starts anew with each poll, so it bounds a silence, not the whole exchange. What
    // came before a timeout is still parsed.
    while (poll(&waiter, 1, kReadTimeoutMs) > 0) {
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ParseRawResponse(text);
}

CRawResponse ParseRawResponse(const std::string& text) {
    CRawResponse response;
    size_t end = text.find("\r\n\r\n");
    if (text.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) {
        return response;
    }
    // The prefix is nine characters long; for "HTTP/1.1 404 Not Found" atoi starts at "404" and
    // stops at the space.
    response.status = std::atoi(text.c_str() + 9);
    response.headers = text.substr(0, end);
    response.body = text.substr(end + 4);
    response.ok = true;
    return response;
}

std::string HeaderValue(const CRawResponse& response, const std::string& name) {
    std::istringstream lines(response.headers);
    std::string line;
    while (std::getline(lines, line)) {
        size_t colon = line.find(':');
        // Comparing the colon's place with the name's length demands the whole name: "Content"
        // does not match "Content-Type". Case is ignored, and the first match wins.
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), colon) == 0) {
            size_t start = line.find_first_not_of(' ', colon + 1);
            size_t end = line.find_last_not_of("\r ");
            // getline leaves the "\r" on the line. For "X: \r" start is 3 and end is 1, the colon,
            // so the value is empty.
            return start == std::string::npos || end < start ? std::string()
                                                             : line.substr(start, end - start + 1);
        }
    }
    return std::string();
}

CRawConnection::CRawConnection(int port, const std::string& sourceAddress)
    : fd(ConnectFrom(port, sourceAddress)) {}

CRawConnection::~CRawConnection() {
    if (fd >= 0) {
        close(fd);
    }
}

bool CRawConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Tests `enough` before the clock and the socket, so text already in `received` counts at once.
// One deadline covers the whole wait, however many pieces arrive.
template <class TEnough>
CRawConnection::EReadEnd CRawConnection::ReadUntil(TEnough enough, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    while (!enough()) {
        if (Clock::now() >= end) {
            return EReadEnd::kTimedOut;
        }
        pollfd waiter = {fd, POLLIN, 0};
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        // At least 1 ms: a negative timeout would make poll wait without end, and 0 would spin.
        if (poll(&waiter, 1, std::max(left, 1)) <= 0) {
            continue;
        }
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        // An orderly end (0) and an error such as a reset (-1) both count as closed.
        if (n <= 0) {
            return EReadEnd::kClosed;
        }
        received.append(buffer, static_cast<size_t>(n));
    }
    return EReadEnd::kEnough;
}

bool CRawConnection::WaitClosed(int timeoutMs) {
    // The condition is never met, so everything sent before the close is gathered in `received`.
    return ReadUntil([] { return false; }, timeoutMs) == EReadEnd::kClosed;
}

bool CRawConnection::WaitReceived(const std::string& text, int timeoutMs) {
    return ReadUntil([&] { return received.find(text) != std::string::npos; }, timeoutMs) ==
           EReadEnd::kEnough;
}

const char kKeptOpenRequest[] = "GET /kept-open HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const char kKeptOpenAnswer[] = "HTTP/1.1 404";

bool ServedKeepingOpen(CRawConnection& connection, int timeoutMs) {
    // An earlier answer left here would satisfy the wait before the new one arrived.
    connection.received.clear();
    return connection.Send(kKeptOpenRequest) && connection.WaitReceived(kKeptOpenAnswer, timeoutMs);
}
