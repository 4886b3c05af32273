// An HTTP/1.1 exchange: request composition with Basic credentials and a
// cookie jar, response reading (content-length, chunked and close-delimited
// bodies), redirects, and a streaming mode that hands the body out in pieces.
// Every wait is bounded by `limits`; a failed exchange says why in `failure`.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "net/body_reader.h"
#include "net/cookie_jar.h"
#include "net/http_failure.h"
#include "net/net_client.h"
#include "net/response_head.h"
#include "net/url.h"

// Redirects followed in a row before a redirect response counts as final.
constexpr int kMaxRedirects = 10;
// Interim (1xx) answers read before the final one; one more is malformed.
constexpr int kMaxInterimResponses = 5;
// Bytes asked for per read.
constexpr int32_t kReadSize = 1023;

class CHTTPRequest {
  public:
    // The body accumulates in bodyStream (see BodyText).
    CHTTPRequest();
    // The body goes to `sink`, which the caller keeps alive and owns.
    explicit CHTTPRequest(std::ostream* sink);
    CHTTPRequest(const CHTTPRequest&) = delete;
    CHTTPRequest& operator=(const CHTTPRequest&) = delete;
    virtual ~CHTTPRequest();

    // Basic credentials for every later exchange; an empty user sends none.
    void SetCredentials(const std::string& user, const std::string& password);
    // A header line for the next request, name kept byte for byte. The lines
    // go out with one request: Execute empties `headers` once it has
    // composed it, so a redirect or a later exchange sends only what is set
    // anew.
    void SetHeader(const std::string& name, const std::string& value);
    void ClearHeaders();

    // Connects, sends the request (POST with the body when it is not empty,
    // unless `method` says otherwise), reads the response into the members
    // below and the body into the sink, and follows 301, 303 and 307.
    void Execute(std::string url, std::string body);
    // Streaming mode: continues a body that Execute left unfinished. Returns
    // the byte count of its read: 0 when already finished; -1 once when the
    // body was cut off or the read failed, and 0 on every call after that
    // (`failure` keeps saying why), so a caller that reads until 0 ends.
    int32_t ReadPiece();

    // The complete request text for `hostLine` (the Host line's text), `path`
    // and `body`. Upper-cases `method` in place.
    std::string ComposeRequest(const std::string& hostLine, const std::string& path,
                               const std::string& body);

    // Everything written to bodyStream so far.
    std::string BodyText() const { return bodyStream.str(); }

    std::ostream* sink;
    uint32_t pieceSize = 0;  // 0: Execute reads the whole body
    std::stringstream bodyStream;
    int32_t status = 0;     // 0 when no valid response was read
    bool finished = false;  // the body has been delivered completely
    bool chunked = false;
    int64_t contentLength = -1;  // the body's length when framed by one, else -1
    int64_t received = 0;        // body bytes on the wire, chunk framing included
    std::string method;          // override; empty: POST with a body, else GET
    std::string user;
    std::string password;
    // Query and form fields whose values the log lines mask (an application
    // key, say): the client knows no field names of its own.
    std::vector<std::string> secretFields;
    // A body announced (by Content-Length) longer than this is refused as
    // soon as the head is read: kResponseTooLarge, status 0, nothing
    // delivered, the connection closed. -1: no limit.
    int64_t maxContentLength = -1;
    // The next request's own header lines (see SetHeader).
    std::map<std::string, std::string> headers;
    // The last response's header fields, names lower-cased (the last of a
    // repeated name); empty until a response head has been read.
    std::map<std::string, std::string> responseHeaders;
    CCookieJar cookies;  // kept across exchanges, per origin
    CTimeLimits limits;  // for every connection of the exchange
    // The end of the exchange as a whole when the caller shares one over
    // several requests; unset: `limits.totalMs` from the start of Execute.
    CDeadline deadline;
    // Ends the exchange at once when raised (kCancelled); owned by the caller.
    const platform::CancelSignal* cancel = nullptr;
    // A PEM file of trust anchors for https servers beside the system's
    // (a private server's CA); empty for none.
    std::string caFile;
    // Why the last exchange did not complete; kNone when it did. A body cut
    // off keeps the status that was read, with `finished` false.
    EHttpFailure failure = EHttpFailure::kNone;
    // The last exchange ended at a redirect from https to http, not followed
    // because credentials are set: the redirect response is the result.
    bool redirectLeftHttps = false;
    CNetClient client;

  private:
    void ExecuteHop(const CUrlParts& parts, const std::string& body, int redirectsLeft);
    // Connects `connection` to the URL's host and port, with TLS for https.
    bool Open(CNetClient& connection, const CUrlParts& parts) const;
    void WarnIfPasswordInClear() const;
    void Exchange(const CUrlParts& parts, const std::string& body, int redirectsLeft);
    bool ReadHead(CResponseHead& head, std::string& rest);
    void ApplyHead(const CResponseHead& head);
    bool FollowRedirect(const std::string& body, int redirectsLeft);
    void ReadBody();
    int32_t ReadNextPiece();
    void Deliver(const char* data, size_t size);
    bool HasHeader(const std::string& name) const;
    void Fail(EHttpFailure reason);

    CDeadline exchangeDeadline;        // of the Execute in progress
    CUrlParts origin;                  // where the caller's URL pointed
    CUrlParts current;                 // where the exchange in progress goes
    bool sendSecrets = true;           // the credentials go to `current`
    CBodyFraming framing;
    CBodyReader bodyReader;
    bool cutReported = false;  // ReadPiece has returned -1 for this body
    std::string decodedPiece;  // body bytes on their way to the sink; reused
};
