// CHTTPRequest: sending the request, reading the response, redirects and the
// streaming mode.
#include <algorithm>
#include <vector>

#include "net/http_request.h"
#include "net/log_mask.h"
#include "util/string_util.h"

namespace {

constexpr char kHeaderEnd[] = "\r\n\r\n";
constexpr size_t kHeaderEndLength = 4;
// "HTTP/1.x" and one separator byte come before the status code.
constexpr size_t kVersionLength = 8;
constexpr size_t kStatusOffset = 9;

bool IsRedirect(int32_t status) {
    return status == 301 || status == 303 || status == 307;
}

bool HasKnownVersion(const std::string& statusLine) {
    return statusLine.size() > kStatusOffset &&
           (statusLine.compare(0, kVersionLength, "HTTP/1.1") == 0 ||
            statusLine.compare(0, kVersionLength, "HTTP/1.0") == 0);
}

// The run of decimal digits at `start`, saturating instead of overflowing.
int32_t ReadDecimal(const std::string& text, size_t start) {
    int64_t value = 0;
    for (size_t i = start; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(value);
}

// Content-Length as atol reads it (white space, a sign, digits), kept within
// the 32-bit counters.
int32_t ReadContentLength(const std::string& text) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) {
        return 0;
    }
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') {
        ++i;
    }
    const int32_t value = ReadDecimal(text, i);
    return negative ? -value : value;
}

std::string TrimSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void CHTTPRequest::Execute(std::string url, std::string body) {
    LogError("Loading: " + MaskUrlForLog(url));
    CUrlParts parts;
    if (!SplitUrl(url, parts)) {
        return;
    }
    origin = parts;
    sendSecrets = true;
    ExecuteHop(parts, body, kMaxRedirects);
    sendSecrets = true;
}

void CHTTPRequest::ExecuteHop(const CUrlParts& parts, const std::string& body, int redirectsLeft) {
    if (!client.Connect(parts.host, parts.port)) {
        return;
    }
    current = parts;
    const std::string request = ComposeRequest(HostLine(parts), parts.path, body);
    headers.clear();
    LogError("Request: \n" + MaskRequestForLog(request) + "\n_____");
    int32_t length = static_cast<int32_t>(request.size());
    client.SendAll(request.data(), length);  // a failure shows in the reads below

    pendingChunks.Clear();
    chunked = false;
    contentLength = -1;
    received = 0;
    status = 0;
    finished = false;
    int32_t readSize = kReadSize;
    bool headersComplete = false;
    bool lastChunkSeen = false;
    std::string accumulator;
    char buffer[kReadSize];

    while (!BodyComplete(lastChunkSeen)) {
        const int32_t count = client.Receive(buffer, readSize);
        if (count <= 0) {
            break;
        }
        received += count;
        if (!headersComplete) {
            const size_t previousLength = accumulator.size();
            accumulator.append(buffer, static_cast<size_t>(count));
            // Only the last three old bytes can begin the blank line, so the
            // block is scanned once however it is split.
            const size_t headerEnd =
                accumulator.find(kHeaderEnd, previousLength >= kHeaderEndLength - 1
                                                 ? previousLength - (kHeaderEndLength - 1)
                                                 : 0);
            const bool tooLarge = headerEnd == std::string::npos
                                      ? accumulator.size() >= kMaxHeaderBlock
                                      : headerEnd + kHeaderEndLength > kMaxHeaderBlock;
            if (tooLarge) {
                LogError("Invalid response from server!");
                return;
            }
            if (headerEnd != std::string::npos) {
                if (ParseHeaderBlock(accumulator, headerEnd, body, redirectsLeft) ==
                    HeaderResult::kDone) {
                    return;
                }
                DeliverFirstPart(accumulator, headerEnd + kHeaderEndLength, lastChunkSeen);
                headersComplete = true;
                std::string().swap(accumulator);
            }
        } else {
            DeliverPacket(buffer, static_cast<size_t>(count), lastChunkSeen);
            // Streaming: hand control back with a piece, unless the body is
            // already complete (then there is nothing left to read).
            if (pieceSize != 0 && static_cast<uint32_t>(received) >= pieceSize &&
                !BodyComplete(lastChunkSeen)) {
                return;
            }
        }
        if (contentLength != -1) {
            const int64_t missing = int64_t{contentLength} - received;
            if (missing >= 0 && missing < kReadSize) {
                // Never ask for bytes beyond the body.
                readSize = static_cast<int32_t>(missing);
            }
        }
    }
    Finish();
}

CHTTPRequest::HeaderResult CHTTPRequest::ParseHeaderBlock(const std::string& accumulator,
                                                          size_t headerEnd, const std::string& body,
                                                          int redirectsLeft) {
    const std::string block = accumulator.substr(0, headerEnd);
    LogError("Response headers: \n" + MaskResponseHeadersForLog(block) + "\n_____");
    std::vector<std::string> lines;
    std::string rest = block;
    CStringUtil::Split(rest, lines, "\r\n");
    if (lines.empty() || !HasKnownVersion(lines[0])) {
        LogError("Invalid response from server!");
        return HeaderResult::kDone;
    }
    status = ReadDecimal(lines[0], kStatusOffset);
    for (size_t i = 1; i < lines.size(); ++i) {
        StoreHeaderLine(lines[i]);
    }
    const auto encoding = headers.find("transfer-encoding");
    chunked = encoding != headers.end() && CStringUtil::ToLower(encoding->second) == "chunked";
    const auto length = headers.find("content-length");
    if (length != headers.end()) {
        contentLength = ReadContentLength(length->second);
    }
    received -= static_cast<int32_t>(headerEnd + kHeaderEndLength);
    if (IsRedirect(status) && FollowRedirect(body, redirectsLeft)) {
        return HeaderResult::kDone;
    }
    return HeaderResult::kContinue;
}

void CHTTPRequest::StoreHeaderLine(const std::string& line) {
    const size_t colon = line.find(':');
    std::string name;
    std::string value;
    if (colon == std::string::npos) {
        // Not a header line; kept under its own text so nothing is lost.
        name = CStringUtil::ToLower(line);
        value = TrimSpaces(line.substr(1));
    } else {
        name = CStringUtil::ToLower(line.substr(0, colon));
        value = TrimSpaces(line.substr(colon + 1));
    }
    if (name == "set-cookie") {
        LogError(MaskSetCookieValue(value));
        // name=value; attributes: the value ends at the first ";".
        const size_t equals = value.find('=');
        if (equals != std::string::npos) {
            const size_t end = value.find(';', equals);
            cookies[value.substr(0, equals)] = value.substr(
                equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
        }
    }
    headers[name] = value;
}

bool CHTTPRequest::FollowRedirect(const std::string& body, int redirectsLeft) {
    if (contentLength == -1) {
        // Without a length the end of this body is unknown, so the connection
        // cannot be left cleanly: the redirect response is the result.
        LogOutput("HELP!!! redir on unspecified len");
        return false;
    }
    const auto location = headers.find("location");
    if (location == headers.end() || location->second.empty() || redirectsLeft <= 0) {
        return false;
    }
    const std::string target = ResolveLocation(current, location->second);

    std::vector<char> scratch(kReadSize);
    int64_t missing = int64_t{contentLength} - received;
    while (missing > 0) {
        const int32_t count = client.Receive(
            scratch.data(), static_cast<int32_t>(std::min<int64_t>(missing, kReadSize)));
        if (count == 0) {
            break;
        }
        if (count < 0) {
            LogOutput("lost connection");
            break;
        }
        missing -= count;
    }

    headers.clear();
    LogError("Loading: " + MaskUrlForLog(target));
    CUrlParts next;
    if (!SplitUrl(target, next)) {
        return true;
    }
    sendSecrets = SameOrigin(origin, next);
    ExecuteHop(next, status == 303 ? std::string() : body, redirectsLeft - 1);
    return true;
}

void CHTTPRequest::DeliverFirstPart(const std::string& accumulator, size_t bodyStart,
                                    bool& lastChunkSeen) {
    DeliverPacket(accumulator.data() + bodyStart, accumulator.size() - bodyStart, lastChunkSeen);
}

void CHTTPRequest::DeliverPacket(const char* data, size_t size, bool& lastChunkSeen) {
    if (!chunked) {
        if (sink != nullptr) {
            sink->write(data, static_cast<std::streamsize>(size));
        }
        return;
    }
    if (!pendingChunks.Feed(data, size, decodedPiece, lastChunkSeen) && sink != nullptr) {
        sink->write(decodedPiece.data(), static_cast<std::streamsize>(decodedPiece.size()));
    }
}

bool CHTTPRequest::BodyComplete(bool lastChunkSeen) const {
    return lastChunkSeen || (contentLength != -1 && received >= contentLength);
}

void CHTTPRequest::Finish() {
    if (chunked && pendingChunks.HasPending()) {
        // Cut off before the last chunk: what could not be decoded is handed
        // over as it came.
        LogOutput("umm, wat?");
        if (sink != nullptr) {
            const std::string& raw = pendingChunks.PendingText();
            sink->write(raw.data(), static_cast<std::streamsize>(raw.size()));
        }
        pendingChunks.Clear();
    }
    finished = true;
}

int32_t CHTTPRequest::ReadPiece() {
    if (finished) {
        return 0;
    }
    int32_t ask = pieceSize == 0
                      ? kReadSize
                      : static_cast<int32_t>(std::min<uint32_t>(pieceSize, INT32_MAX - 1));
    if (contentLength != -1) {
        if (received >= contentLength) {
            Finish();
            return 0;
        }
        // Asking beyond the body would wait for bytes that never come.
        ask = std::min(ask, contentLength - received);
    }
    std::vector<char> buffer(static_cast<size_t>(ask));
    const int32_t count = client.Receive(buffer.data(), ask);
    if (count <= 0) {
        // Closed or failed: the body ends here.
        Finish();
        return count;
    }
    received += count;
    bool lastChunkSeen = false;
    DeliverPacket(buffer.data(), static_cast<size_t>(count), lastChunkSeen);
    if (BodyComplete(lastChunkSeen)) {
        finished = true;
    }
    return count;
}
