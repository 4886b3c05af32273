// A raw HTTP/1.1 exchange over a loopback socket, so the server tests decide
// every byte that is sent (no client library re-encodes anything).
#pragma once

#include <string>

struct CRawResponse {
    bool ok = false;  // a status line and a complete body were read
    int status = 0;
    std::string headers;
    std::string body;
};

// Sends `request` (complete, with "Connection: close") to 127.0.0.1:`port`
// and reads the answer until the server closes the connection. The
// connection comes from `sourceAddress` (any of 127.0.0.0/8), so that tests
// can play clients at several addresses.
CRawResponse RawExchange(int port, const std::string& request,
                         const std::string& sourceAddress = "127.0.0.1");

// Splits the bytes of one answer read to the connection's end.
CRawResponse ParseRawResponse(const std::string& text);

// The value of header `name` (any case) in `response.headers`, or empty.
std::string HeaderValue(const CRawResponse& response, const std::string& name);

// A loopback connection that the test feeds by hand.
class CRawConnection {
  public:
    // From `sourceAddress`, as for RawExchange.
    explicit CRawConnection(int port, const std::string& sourceAddress = "127.0.0.1");
    ~CRawConnection();
    CRawConnection(const CRawConnection&) = delete;
    CRawConnection& operator=(const CRawConnection&) = delete;

    bool Ok() const { return fd >= 0; }
    // False once the peer has closed or reset the connection.
    bool Send(const std::string& bytes);
    // Waits up to `timeoutMs` for the server to close (end of stream or
    // reset), reading what it sends meanwhile into `received`.
    bool WaitClosed(int timeoutMs);
    // Reads into `received` until it holds `text`; false when the server
    // closes first or `timeoutMs` pass.
    bool WaitReceived(const std::string& text, int timeoutMs);

    std::string received;

  private:
    enum class EReadEnd { kEnough, kClosed, kTimedOut };
    template <class TEnough>
    EReadEnd ReadUntil(TEnough enough, int timeoutMs);

    int fd = -1;
};

// A request for a path the server does not have, answered kKeptOpenAnswer
// on a connection it keeps open.
extern const char kKeptOpenRequest[];
extern const char kKeptOpenAnswer[];
// Sends kKeptOpenRequest on `connection` and waits up to `timeoutMs` for
// its answer; the connection stays open.
bool ServedKeepingOpen(CRawConnection& connection, int timeoutMs);

// Builds a request with Host, Connection: close, the optional Authorization
// value and, for a non-empty body, a form content type and its length.
std::string RawRequest(const std::string& method, const std::string& target,
                       const std::string& body, const std::string& authorization = "");
