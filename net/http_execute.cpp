// CHTTPRequest: sending the request, reading the response, redirects and the
// streaming mode.
#include <algorithm>
#include <atomic>
#include <ctime>
#include <vector>

#include "net/http_request.h"
#include "net/log_mask.h"
#include "util/printable_text.h"

namespace {

constexpr char kBlankLine[] = "\r\n\r\n";

bool IsRedirect(int32_t status) {
    return status == 301 || status == 303 || status == 307;
}

bool IsInformational(int32_t status) {
    return status >= 100 && status < 200;
}

// The header block in front of the blank line, for the diagnostic lines.
void LogHeaderBlock(const std::string& received, size_t blockSize) {
    LogError("Response headers: \n" + MaskResponseHeadersForLog(received.substr(0, blockSize)) +
             "\n_____");
}

}  // namespace

void CHTTPRequest::WarnIfPasswordInClear() const {
    // Once per process: every call of a session would repeat it.
    static std::atomic<bool> warned(false);
    if (user.empty() || !TravelsInClear(origin) || warned.exchange(true)) {
        return;
    }
    LogError("Warning: the password travels unencrypted (plain http) to " + origin.host);
}

void CHTTPRequest::Fail(EHttpFailure reason) {
    failure = reason;
    LogError(std::string("Failed: ") + DescribeFailure(reason));
}

void CHTTPRequest::Execute(std::string url, std::string body) {
    LogError("Loading: " + MaskUrlForLog(url, secretFields));
    failure = EHttpFailure::kNone;
    redirectLeftHttps = false;
    CUrlParts parts;
    if (!SplitUrl(url, parts)) {
        Fail(EHttpFailure::kBadUrl);
        return;
    }
    origin = parts;
    sendSecrets = true;
    // Credentials only ever go to the origin, so warning about it suffices.
    WarnIfPasswordInClear();
    exchangeDeadline = deadline.IsSet() ? deadline : CDeadline::In(limits.totalMs);
    ExecuteHop(parts, body, kMaxRedirects);
    sendSecrets = true;
    // A stream's later pieces are the caller's to pace: each read has the
    // idle limit alone.
    client.deadline = CDeadline();
}

bool CHTTPRequest::Open(CNetClient& connection, const CUrlParts& parts) const {
    connection.limits = limits;
    connection.deadline = exchangeDeadline;
    connection.cancel = cancel;
    if (!connection.Connect(parts.host, parts.port)) {
        return false;
    }
    return parts.scheme != "https" || connection.StartTls(parts.host, caFile);
}

void CHTTPRequest::ExecuteHop(const CUrlParts& parts, const std::string& body, int redirectsLeft) {
    if (!Open(client, parts)) {
        Fail(client.failure);
        return;
    }
    Exchange(parts, body, redirectsLeft);
}

void CHTTPRequest::Exchange(const CUrlParts& parts, const std::string& body, int redirectsLeft) {
    current = parts;
    const std::string request = ComposeRequest(HostLine(parts), parts.path, body);
    headers.clear();
    responseHeaders.clear();
    LogError("Request: \n" + MaskRequestForLog(request, secretFields) + "\n_____");

    chunked = false;
    contentLength = -1;
    received = 0;
    status = 0;
    finished = false;
    cutReported = false;
    int32_t length = static_cast<int32_t>(request.size());
    // A server may answer (and close) before taking the whole request, so
    // only a peer that takes nothing for too long (or a cancel) ends the
    // exchange here.
    if (!client.SendAll(request.data(), length) &&
        (client.failure == EHttpFailure::kNoAnswer || client.failure == EHttpFailure::kOutOfTime ||
         client.failure == EHttpFailure::kCancelled)) {
        Fail(client.failure);
        return;
    }

    CResponseHead head;
    std::string rest;
    if (!ReadHead(head, rest)) {
        return;
    }
    ApplyHead(head);
    if (framing.kind == EBodyFraming::kMalformed) {
        status = 0;
        LogError("Invalid response from server!");
        Fail(EHttpFailure::kMalformedResponse);
        return;
    }
    if (IsRedirect(status) && FollowRedirect(body, redirectsLeft)) {
        return;
    }
    // Checked on the response whose body is delivered (a followed
    // redirect's never is), before a byte of it reaches the sink.
    if (maxContentLength >= 0 && contentLength > maxContentLength) {
        status = 0;
        client.Close();
        Fail(EHttpFailure::kResponseTooLarge);
        return;
    }
    bodyReader.Start(framing);
    Deliver(rest.data(), rest.size());
    ReadBody();
}

bool CHTTPRequest::ReadHead(CResponseHead& head, std::string& rest) {
    std::string accumulator;
    char buffer[kReadSize];
    int interimLeft = kMaxInterimResponses;
    for (;;) {
        const EHeadParse parsed = ParseResponseHead(accumulator.data(), accumulator.size(), head);
        if (parsed == EHeadParse::kComplete) {
            LogHeaderBlock(accumulator, head.size - 4);
            if (!IsInformational(head.status)) {
                rest = accumulator.substr(head.size);
                return true;
            }
            // An interim answer (100 Continue, 103 Early Hints): the final
            // one follows, unless the server sends them without end.
            if (interimLeft-- == 0) {
                LogError("Invalid response from server!");
                Fail(EHttpFailure::kMalformedResponse);
                return false;
            }
            accumulator.erase(0, head.size);
            continue;
        }
        if (parsed == EHeadParse::kMalformed) {
            const size_t blank = accumulator.find(kBlankLine);
            if (blank != std::string::npos && blank < kMaxHeaderBlock) {
                LogHeaderBlock(accumulator, blank);
            }
            LogError("Invalid response from server!");
            Fail(EHttpFailure::kMalformedResponse);
            return false;
        }
        const int32_t count = client.Receive(buffer, kReadSize);
        if (count <= 0) {
            Fail(count == 0 ? EHttpFailure::kConnectionLost : client.failure);
            return false;
        }
        accumulator.append(buffer, static_cast<size_t>(count));
    }
}

void CHTTPRequest::ApplyHead(const CResponseHead& head) {
    status = head.status;
    const std::string cookieOrigin = OriginKey(current);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    for (const auto& field : head.fields) {
        if (field.first == "set-cookie") {
            LogError(Printable(MaskSetCookieValue(field.second)));
            if (!cookies.Store(cookieOrigin, field.second, now)) {
                LogError("Cookie ignored");
            }
        }
        responseHeaders[field.first] = field.second;
    }
    const bool answersHead = method == "HEAD";
    framing = DecideBodyFraming(head, answersHead);
    chunked = framing.kind == EBodyFraming::kChunked;
    contentLength = framing.kind == EBodyFraming::kLength ? framing.length
                    : framing.kind == EBodyFraming::kNone ? 0
                                                          : -1;
}

bool CHTTPRequest::FollowRedirect(const std::string& body, int redirectsLeft) {
    if (contentLength == -1) {
        // A redirect without a length (read until close, or chunked) is not
        // followed: its response, body and all, is the result.
        LogOutput("HELP!!! redir on unspecified len");
        return false;
    }
    const auto location = responseHeaders.find("location");
    if (location == responseHeaders.end() || location->second.empty() || redirectsLeft <= 0) {
        return false;
    }
    std::string target;
    std::string reason;
    CUrlParts next;
    if (!ResolveLocation(current, location->second, target, reason) || !SplitUrl(target, next)) {
        LogError("Redirect not followed: " + reason);
        return false;
    }
    LogError("Loading: " + MaskUrlForLog(target, secretFields));
    if (current.scheme == "https" && next.scheme == "http" && !user.empty()) {
        LogError("Redirect not followed: it leaves https for plain http while credentials are set");
        redirectLeftHttps = true;
        return false;
    }
    // Connect before leaving this response: when the target cannot be
    // reached, this response (still unread on its connection) is the result.
    CNetClient nextClient;
    if (!Open(nextClient, next)) {
        LogError(std::string("Redirect not followed: ") + DescribeFailure(nextClient.failure));
        return false;
    }
    // The redirect's body is never read: its connection closes here, and
    // reading it would only wait, up to the idle limit for a stalled body.
    client.Adopt(nextClient);
    sendSecrets = SameOrigin(origin, next);
    Exchange(next, status == 303 ? std::string() : body, redirectsLeft - 1);
    return true;
}

void CHTTPRequest::Deliver(const char* data, size_t size) {
    decodedPiece.clear();
    received += static_cast<int64_t>(bodyReader.Feed(data, size, decodedPiece));
    if (sink != nullptr && !decodedPiece.empty()) {
        sink->write(decodedPiece.data(), static_cast<std::streamsize>(decodedPiece.size()));
    }
}

void CHTTPRequest::ReadBody() {
    char buffer[kReadSize];
    while (!bodyReader.Complete()) {
        if (bodyReader.Malformed()) {
            LogError("Invalid response from server!");
            Fail(EHttpFailure::kMalformedResponse);
            return;
        }
        const int64_t missing = bodyReader.Missing();
        // Never ask for bytes beyond the body.
        const int32_t ask =
            missing >= 0 && missing < kReadSize ? static_cast<int32_t>(missing) : kReadSize;
        const int32_t count = client.Receive(buffer, ask);
        if (count == 0) {
            bodyReader.PeerClosed();
            break;
        }
        if (count < 0) {
            Fail(client.failure);
            return;
        }
        Deliver(buffer, static_cast<size_t>(count));
        // Streaming: hand control back with a piece, unless the body is
        // already complete (then there is nothing left to read).
        if (pieceSize != 0 && received >= pieceSize && !bodyReader.Complete()) {
            return;
        }
    }
    if (!bodyReader.Complete()) {
        // Closed before the body's end.
        if (chunked) {
            LogOutput("umm, wat?");
        }
        Fail(EHttpFailure::kConnectionLost);
        return;
    }
    finished = true;
}

int32_t CHTTPRequest::ReadPiece() {
    if (finished || cutReported) {
        return 0;
    }
    const int32_t count = ReadNextPiece();
    cutReported = count < 0;
    return count;
}

int32_t CHTTPRequest::ReadNextPiece() {
    if (failure != EHttpFailure::kNone || !client.IsConnected()) {
        return -1;
    }
    int32_t ask = pieceSize == 0
                      ? kReadSize
                      : static_cast<int32_t>(std::min<uint32_t>(pieceSize, INT32_MAX - 1));
    const int64_t missing = bodyReader.Missing();
    if (missing >= 0) {
        // Asking beyond the body would wait for bytes that never come.
        ask = static_cast<int32_t>(std::min<int64_t>(ask, missing));
    }
    std::vector<char> buffer(static_cast<size_t>(std::max(ask, 1)));
    const int32_t count = ask == 0 ? 0 : client.Receive(buffer.data(), ask);
    if (count == 0) {
        bodyReader.PeerClosed();
    } else if (count < 0) {
        Fail(client.failure);
        return -1;
    } else {
        Deliver(buffer.data(), static_cast<size_t>(count));
    }
    if (bodyReader.Malformed()) {
        LogError("Invalid response from server!");
        Fail(EHttpFailure::kMalformedResponse);
        return -1;
    }
    if (bodyReader.Complete()) {
        finished = true;
    } else if (count == 0) {
        if (chunked) {
            LogOutput("umm, wat?");
        }
        Fail(EHttpFailure::kConnectionLost);
        return -1;
    }
    return count;
}
