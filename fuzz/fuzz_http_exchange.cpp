// CHTTPRequest::Execute (and the streaming ReadPiece) over the in-memory
// socket binding, the input scripting every connection. Checked on every
// input: the body delivered is exactly the framed body, never a byte past
// its end and never called finished while cut; credentials and cookies reach
// only the origin that owns them; every request written is well formed,
// with no response bytes turned into request lines; a stalled server is
// reported as kNoAnswer.
//
// Input: segments separated by "\n@". The first holds options: 'H' HEAD,
// 'B' a POST body, 'A' credentials, 'E' a second Execute on the same object,
// a digit d streams in pieces of 2^d bytes. Each later segment starts with
// an opcode: 'C' (digits: most bytes per send), 'R', 'T' begin the next
// connection, which accepts, refuses or times out; 'P' bytes arrive, 'X' the
// server closes, 'Z' it resets, 'S' it stalls. Events before any 'C' belong
// to a first accepted connection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "chunk_reference.h"
#include "fuzz_check.h"
#include "net/http_request.h"
#include "oracle_text.h"
#include "platform/memory_socket.h"
#include "util/base64.h"

namespace {

// The origin of this URL is the "a:80" that CheckRequest allows credentials for; change the two
// together.
constexpr char kUrl[] = "http://a/dir/page?q=1";
constexpr char kUser[] = "user";
constexpr char kPassword[] = "pass";
constexpr char kPostBody[] = "a=1&key=secret";
constexpr char kSeparator[] = "\n@";
// Bounds the ReadPiece calls of one run, so that a stream making no progress ends as a broken
// property and not as a hang.
constexpr size_t kMaxPieces = 1000000;

struct COptions {
    bool head = false;
    bool post = false;
    bool credentials = false;
    bool twice = false;
    // Stays 0 when the options hold no digit, and is handed to the request as it is.
    uint32_t pieceSize = 0;
};

// Letters count in any order and however often they occur, and unknown ones are skipped. Of
// several digits the last one wins: "H35" asks for HEAD with pieces of 1 << 5 = 32 bytes.
COptions ReadOptions(const std::string& text) {
    COptions options;
    for (char c : text) {
        options.head = options.head || c == 'H';
        options.post = options.post || c == 'B';
        options.credentials = options.credentials || c == 'A';
        options.twice = options.twice || c == 'E';
        if (c >= '0' && c <= '9') {
            options.pieceSize = 1u << (c - '0');
        }
    }
    return options;
}

// Cuts the script at the separators, hands the first segment back through `options` and turns the
// others into connections with their events. No input is rejected: a segment with an unknown
// opcode is passed over, so each mutation of the input still gives a script that runs.
std::vector<CScriptedConnection> ReadScript(const std::string& script, std::string& options) {
    std::vector<std::string> segments;
    size_t at = 0;
    for (;;) {
        const size_t end = script.find(kSeparator, at);
        // For the last segment `end` is npos, and substr cuts the oversized count down to the end
        // of the script. There is thus at least one segment, even for an empty script, and
        // segments[0] exists.
        segments.push_back(script.substr(at, end - at));
        if (end == std::string::npos) {
            break;
        }
        // Steps over the two characters of kSeparator.
        at = end + 2;
    }
    options = segments[0];
    std::vector<CScriptedConnection> connections;
    for (size_t i = 1; i < segments.size(); ++i) {
        const std::string& segment = segments[i];
        const char opcode = segment.empty() ? '\0' : segment[0];
        if (opcode == 'C' || opcode == 'R' || opcode == 'T') {
            CScriptedConnection connection;
            connection.connect = opcode == 'C'   ? CScriptedConnection::EConnect::kAccept
                                 : opcode == 'R' ? CScriptedConnection::EConnect::kRefuse
                                                 : CScriptedConnection::EConnect::kTimeOut;
            // "C12" gives a limit of 12. Without digits atoi returns 0, and the connection keeps
            // its default limit, as it does for a negative number.
            const int limit = std::atoi(segment.c_str() + 1);
            connection.sendLimit = limit > 0 ? limit : connection.sendLimit;
            connections.push_back(connection);
            continue;
        }
        CScriptEvent event;
        if (opcode == 'P') {
            event.bytes = segment.substr(1);
        } else if (opcode == 'X') {
            event.kind = CScriptEvent::EKind::kClose;
        } else if (opcode == 'Z') {
            event.kind = CScriptEvent::EKind::kReset;
        } else if (opcode == 'S') {
            event.kind = CScriptEvent::EKind::kStall;
        } else {
            continue;
        }
        // Makes the first accepted connection for events that come before any 'C', 'R' or 'T', so
        // that back() below has an element.
        if (connections.empty()) {
            connections.emplace_back();
        }
        connections.back().events.push_back(event);
    }
    return connections;
}

bool IsTokenByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::string("!#$%&'*+-.^_`|~").find(c) != std::string::npos);
}

// The host is lowercased so that two spellings of one name count as one origin; the port is
// written out even when it is 80, giving "a:80".
std::string OriginOf(const CScriptedConnection& connection) {
    return AsciiLower(connection.host) + ":" + std::to_string(connection.port);
}

// Splits at CR LF and keeps empty lines: "x\r\ny" gives two lines, and an empty block gives one
// empty line. The result is never empty, so callers may read lines[0] unchecked.
std::vector<std::string> Lines(const std::string& block) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        const size_t end = block.find("\r\n", at);
        lines.push_back(block.substr(at, end - at));
        if (end == std::string::npos) {
            return lines;
        }
        at = end + 2;
    }
}

// Everything the server sends before it closes, resets or stalls, and how
// that ends.
struct CServerStream {
    std::string bytes;
    // A script that runs out of events without a close or reset counts as a stall.
    CScriptEvent::EKind end = CScriptEvent::EKind::kStall;
};

// Stops at the first event that is not a packet, so packets scripted after a close, reset or stall
// are not part of the stream the body is checked against.
CServerStream StreamOf(const CScriptedConnection& connection) {
    CServerStream stream;
    for (const CScriptEvent& event : connection.events) {
        if (event.kind != CScriptEvent::EKind::kPacket) {
            stream.end = event.kind;
            break;
        }
        stream.bytes += event.bytes;
    }
    return stream;
}

// Checks one request as the server received it. `cookieSources` holds what
// earlier connections to the same origin received.
void CheckRequest(const CScriptedConnection& connection, const COptions& options,
                  const std::string& cookieSources) {
    if (connection.written.empty()) {
        return;  // reset before the request went out
    }
    if (static_cast<unsigned char>(connection.written[0]) == 0x16) {
        // A TLS handshake record (an https redirect target): the scripted
        // bytes never complete a handshake, so no request follows it.
        Require(connection.written.find("HTTP/1.1") == std::string::npos,
                "nothing is sent in the clear before the handshake completes");
        return;
    }
    // The first blank line ends the head; what follows it is the request body, measured at the end
    // of this function.
    const size_t headEnd = connection.written.find("\r\n\r\n");
    Require(headEnd != std::string::npos, "a request is sent whole");
    const std::vector<std::string> lines = Lines(connection.written.substr(0, headEnd));
    for (const std::string& line : lines) {
        Require(!HasControlByte(line), "no control bytes in a request line or header line");
    }
    const std::string& requestLine = lines[0];
    const size_t firstSpace = requestLine.find(' ');
    const size_t lastSpace = requestLine.rfind(' ');
    // Two different spaces with none between them make exactly two. In "GET /dir/page?q=1
    // HTTP/1.1" they are at 3 and 17, which leaves a target of 17 - 3 - 1 = 13 characters.
    Require(firstSpace != std::string::npos && firstSpace != lastSpace &&
                requestLine.find(' ', firstSpace + 1) == lastSpace,
            "a request line has exactly two spaces");
    const std::string method = requestLine.substr(0, firstSpace);
    const std::string target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    Require(method == "GET" || method == "POST" || method == "HEAD", "a known method");
    Require(requestLine.substr(lastSpace + 1) == "HTTP/1.1", "the request line ends in HTTP/1.1");
    Require(!target.empty() && target[0] == '/' && target.find('#') == std::string::npos,
            "the target is a path without fragment");

    // Stays 0 without a Content-Length line, so the last check then demands that nothing follows
    // the head.
    int64_t contentLength = 0;
    // Port 80 is left out, as the default for http: host "a" gives "a" on port 80 and "a:8080" on
    // port 8080. The host is compared as it was connected to, without lowercasing.
    const std::string expectedHost = connection.port == 80
                                         ? connection.host
                                         : connection.host + ":" + std::to_string(connection.port);
    bool hostSeen = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t colon = lines[i].find(": ");
        Require(colon != std::string::npos && colon > 0, "a header line is \"Name: value\"");
        const std::string name = AsciiLower(lines[i].substr(0, colon));
        const std::string value = lines[i].substr(colon + 2);
        for (char c : name) {
            Require(IsTokenByte(c), "a header name is a token");
        }
        if (name == "host") {
            Require(!hostSeen && value == expectedHost, "one Host line, naming the connection");
            hostSeen = true;
        } else if (name == "authorization") {
            Require(options.credentials, "credentials only when the caller gave some");
            // A redirect may lead the client to another host or port; an Authorization line on
            // such a connection fails here.
            Require(OriginOf(connection) == "a:80", "credentials only to the caller's origin");
            Require(value == "Basic " + Base64Encode(std::string(kUser) + ":" + kPassword),
                    "the caller's credentials");
        } else if (name == "cookie") {
            // Each pair ends in "; ", the last one too. In "a=1; b=2; " the ends are found at 3
            // and 8, and `at` goes from 0 to 5 to 10, the size, which ends the loop.
            size_t at = 0;
            while (at < value.size()) {
                const size_t end = value.find("; ", at);
                Require(end != std::string::npos, "a Cookie line is a list of pairs");
                const std::string pair = value.substr(at, end - at);
                const size_t equals = pair.find('=');
                Require(equals != std::string::npos, "a cookie is name=value");
                // Name and value are looked up separately, as plain text anywhere in what the
                // origin sent, so this needs no parsing of Set-Cookie lines. An empty value is
                // found in any text.
                Require(cookieSources.find(pair.substr(0, equals)) != std::string::npos &&
                            cookieSources.find(pair.substr(equals + 1)) != std::string::npos,
                        "a cookie goes only to the origin that set it");
                at = end + 2;
            }
        } else if (name == "content-length") {
            contentLength = std::atoll(value.c_str());
        }
    }
    Require(hostSeen, "a Host line");
    // The 4 is the blank line's CR LF CR LF. For kPostBody 14 bytes must follow it; a byte more or
    // less, such as the start of a second request, breaks the property.
    Require(connection.written.size() - headEnd - 4 == static_cast<uint64_t>(contentLength),
            "the request body is as long as its Content-Length says");
}

// The final response's head in `bytes`, read apart from the client: interim
// (1xx) heads skipped. False when there is none.
bool FindFinalHead(const std::string& bytes, size_t& start, size_t& bodyStart) {
    size_t at = 0;
    for (;;) {
        const size_t end = bytes.find("\r\n\r\n", at);
        // The status code ends at character 12 ("HTTP/1.1 200"), so a shorter head has none to
        // read. Both results are left unset on failure.
        if (end == std::string::npos || end - at < 12) {
            return false;
        }
        // Character 9 is the first digit of the status. With "HTTP/1.1 100 Continue" first, its
        // blank line is at 21, so the search goes on at 25, and a "HTTP/1.1 200 OK" there gives
        // start 25 and bodyStart 44.
        if (bytes[at + 9] != '1') {
            start = at;
            bodyStart = end + 4;
            return true;
        }
        at = end + 4;
    }
}

bool IsPrefix(const std::string& part, const std::string& whole) {
    return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// Works out from the scripted bytes how the body should be framed and holds the client's result
// against it. The order of the cases matters: a response that may have no body comes first, then a
// single plain Content-Length, then chunks, then a body that runs until the close. `delivered` is
// the body of this run alone.
void CheckBody(const CHTTPRequest& request, const CScriptedConnection& connection,
               const COptions& options, const std::string& delivered) {
    if (request.status == 0) {
        Require(delivered.empty(), "no body without a valid response");
        return;
    }
    const CServerStream stream = StreamOf(connection);
    size_t headStart = 0;
    size_t bodyStart = 0;
    Require(FindFinalHead(stream.bytes, headStart, bodyStart), "a status comes from a head");
    Require(request.status == std::atoi(stream.bytes.substr(headStart + 9, 3).c_str()),
            "the status is the final head's");
    const std::string after = stream.bytes.substr(bodyStart);
    const int32_t status = request.status;
    // These responses have no body whatever their header lines say, so they are settled before any
    // length or coding is read.
    if (options.head || status == 204 || status == 304) {
        Require(delivered.empty() && !request.chunked && request.contentLength <= 0,
                "no body where none is allowed");
        return;
    }
    int lengthLines = 0;
    bool codings = false;
    std::string lengthText;
    const std::vector<std::string> lines =
        Lines(stream.bytes.substr(headStart, bodyStart - 4 - headStart));
    // Starts at 1 to skip the status line. The head was cut 4 bytes before the body, so no empty
    // line follows the last header.
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string line = AsciiLower(lines[i]);
        if (line.compare(0, 15, "content-length:") == 0) {
            ++lengthLines;
            lengthText = TrimSpaces(line.substr(15));
        }
        codings = codings || line.compare(0, 18, "transfer-encoding:") == 0;
    }
    // Only an unambiguous length is held to the strict rules below: one line, digits alone, no
    // transfer coding. Fifteen digits at most keep atoll well within 64 bits.
    const bool plainLength = lengthLines == 1 && !codings && !lengthText.empty() &&
                             lengthText.size() <= 15 &&
                             lengthText.find_first_not_of("0123456789") == std::string::npos;
    if (plainLength) {
        const int64_t length = std::atoll(lengthText.c_str());
        Require(!request.chunked && request.contentLength == length,
                "a single Content-Length frames the body");
        // Bytes after the stated length are not body: length 3 and "abcde" leave "abc".
        const std::string framed = after.substr(0, static_cast<size_t>(length));
        Require(IsPrefix(delivered, framed), "the body never runs past its length");
        Require(!request.finished || delivered == framed, "a finished body is complete");
        // With length 5, "abc" may stay unfinished since 3 < 5, but once "abcde" has arrived the
        // request must be finished or give a failure.
        Require(request.finished || framed.size() < static_cast<size_t>(length) ||
                    request.failure != EHttpFailure::kNone,
                "a body that has arrived whole is finished");
    } else if (request.chunked) {
        Require(codings, "chunked only when Transfer-Encoding says so");
        // The reference decodes the same bytes in one go. The client may have delivered less,
        // after an error for instance, hence the prefix check; only a finished body must match in
        // full.
        const CChunkReference reference = ReferenceChunkDecode(after);
        Require(IsPrefix(delivered, reference.data), "a chunked body is the decoded data");
        Require(!request.finished ||
                    (reference.outcome == EChunkOutcome::kDone && delivered == reference.data),
                "a finished chunked body has its last chunk");
    } else if (request.contentLength == -1) {
        Require(IsPrefix(delivered, after), "a body until close is the bytes after the head");
        // Without a length or chunks, only the server's close marks the end. After a reset or a
        // stall nobody can tell whether bytes are missing, so such a body must not be called
        // finished.
        Require(
            !request.finished || (stream.end == CScriptEvent::EKind::kClose && delivered == after),
            "a body until close is finished by the close");
    }
}

bool IsConnectFailure(EHttpFailure failure) {
    return failure == EHttpFailure::kNameNotResolved ||
           failure == EHttpFailure::kConnectionRefused ||
           failure == EHttpFailure::kConnectTimedOut || failure == EHttpFailure::kConnectFailed;
}

// Runs one exchange to its end and checks the result. The request may already hold the outcome of
// an earlier run, so its state is noted first and the checks look at what this run changed.
void RunOnce(CHTTPRequest& request, const COptions& options) {
    CMemoryNetwork& network = MemoryNetwork();
    // Connections from this index on belong to this run; those before it were used by an earlier
    // one.
    const size_t firstConnection = network.nextConnection;
    const std::string bodyBefore = request.bodyStream.str();
    const int32_t statusBefore = request.status;
    const bool finishedBefore = request.finished;
    // Cleared so that a timeout left by an earlier run is not taken for this one's.
    network.lastReceive = 0;
    request.Execute(kUrl, options.post ? kPostBody : "");
    size_t pieces = 0;
    // Reads on until the request finishes, fails or ReadPiece returns a negative value. The body
    // is skipped when Execute has already brought the exchange to an end.
    while (!request.finished && request.failure == EHttpFailure::kNone &&
           request.ReadPiece() >= 0) {
        Require(++pieces < kMaxPieces, "streaming ends");
    }
    // The response comes from the last connection the client talked HTTP
    // on; a TLS handshake that failed (an https redirect target) left the
    // redirect response as the result.
    const CScriptedConnection* last = nullptr;
    for (size_t i = firstConnection; i < network.nextConnection; ++i) {
        const CScriptedConnection& connection = network.connections[i];
        const bool handshake =
            !connection.written.empty() && static_cast<unsigned char>(connection.written[0]) == 0x16;
        // Counts a connection only when it was accepted and bytes were written or a receive was
        // tried. Later ones replace earlier ones, so after a redirect `last` is the connection
        // whose response the client should report.
        if (connection.connect == CScriptedConnection::EConnect::kAccept && !handshake &&
            (!connection.written.empty() || connection.receiveCalls > 0)) {
            last = &connection;
        }
    }
    if (last == nullptr) {
        // Nothing was exchanged: the failure says why, and what an earlier
        // exchange left is kept as it was.
        Require(IsConnectFailure(request.failure), "no connection, a connect failure");
        Require(request.status == statusBefore && request.finished == finishedBefore &&
                    request.bodyStream.str() == bodyBefore,
                "a failed connection changes nothing");
        return;
    }
    // On two bools != means exactly one: finished together with a failure breaks the property, and
    // so does neither.
    Require(request.finished != (request.failure != EHttpFailure::kNone),
            "an exchange ends finished or with a reason");
    if (!request.finished) {
        // Checked in both directions: a receive that timed out must give kNoAnswer, and kNoAnswer
        // must come from such a receive.
        Require((network.lastReceive == platform::kSocketTimedOut) ==
                    (request.failure == EHttpFailure::kNoAnswer),
                "a stalled server, and only that, is reported as no answer");
    }
    const std::string body = request.bodyStream.str();
    // A further Execute adds to the same stream, so the old text must still stand in front, and
    // only the part after it is this run's body.
    Require(body.compare(0, bodyBefore.size(), bodyBefore) == 0, "earlier bodies stay");
    CheckBody(request, *last, options, body.substr(bodyBefore.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string optionText;
    CMemoryNetwork& network = MemoryNetwork();
    // The network outlives a single input, so it is replaced whole before the script is loaded;
    // otherwise nextConnection and the connections of the previous input would carry over.
    network = CMemoryNetwork();
    network.connections =
        ReadScript(std::string(reinterpret_cast<const char*>(data), size), optionText);
    const COptions options = ReadOptions(optionText);
    StartNetworking();
    {
        // Lives in its own block so that it is destroyed before StopNetworking runs.
        CHTTPRequest request;
        request.pieceSize = options.pieceSize;
        if (options.head) {
            request.method = "HEAD";
        }
        if (options.credentials) {
            request.SetCredentials(kUser, kPassword);
        }
        RunOnce(request, options);
        // The second run goes on with the connections the first left unused, on the same object,
        // and so also shows what state is kept between exchanges.
        if (options.twice) {
            RunOnce(request, options);
        }
    }
    std::map<std::string, std::string> receivedByOrigin;
    for (const CScriptedConnection& connection : network.connections) {
        // The client takes the connections in order, so the first one not attempted ends those
        // that were used.
        if (!connection.attempted) {
            break;
        }
        const std::string origin = OriginOf(connection);
        // Checked before this connection's own bytes are added: the request went out before its
        // response came, so its cookies must stem from earlier connections to the same origin.
        CheckRequest(connection, options, receivedByOrigin[origin]);
        receivedByOrigin[origin] += connection.received;
    }
    StopNetworking();
    return 0;
}
