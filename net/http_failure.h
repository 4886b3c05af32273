// Why an exchange did not produce a complete response, and the time limits
// that bound every wait of an exchange.
#pragma once

enum class EHttpFailure {
    kNone,
    kBadUrl,             // the URL could not be split into host, port and path
    kNameNotResolved,    // the host name did not resolve
    kConnectionRefused,  // every address refused the connection
    kConnectTimedOut,    // no address accepted within the connect limit
    kConnectFailed,      // connecting failed otherwise (no route, ...)
    kNoAnswer,           // nothing arrived (or could be sent) within the idle limit
    kConnectionLost,     // closed or reset before the response was complete
    kMalformedResponse,  // the response breaks HTTP/1.1 framing
    kResponseTooLarge,   // the body is larger than the caller can count
    // https: the server could not be verified, so nothing was sent.
    kCertificateUntrusted,    // the chain does not end at a trusted authority
    kCertificateWrongName,    // the certificate is for another host
    kCertificateExpired,      // the certificate's validity has ended
    kCertificateNotYetValid,  // the certificate's validity has not begun
    kSecureConnectionFailed,  // no TLS 1.2+ handshake (plain HTTP, old server)
    kCaFileUnreadable,        // the extra CA file could not be read
    kOutOfTime,  // no complete answer within the exchange's total limit
    kCancelled,  // the caller cancelled the exchange; nothing more was sent
};

// A short lower-case phrase for messages ("connection refused").
const char* DescribeFailure(EHttpFailure failure);
// Whether the failure is an https server that could not be verified (or a
// CA file that could not be read): nothing was sent to it.
bool IsVerificationFailure(EHttpFailure failure);

// Defaults a desktop user finds sensible: long enough for a slow network,
// short enough that nobody waits for a dead server.
constexpr int kDefaultConnectLimitMs = 10 * 1000;
constexpr int kDefaultIdleLimitMs = 20 * 1000;
constexpr int kDefaultTotalLimitMs = 60 * 1000;

struct CTimeLimits {
    // Per resolved address; then the next address is tried.
    int connectMs = kDefaultConnectLimitMs;
    // Longest wait for the next byte to arrive or to fit into the send
    // buffer.
    int idleMs = kDefaultIdleLimitMs;
    // The whole exchange, redirects included: a peer that trickles bytes,
    // repeats interim answers or stalls in a redirect ends within it.
    int totalMs = kDefaultTotalLimitMs;
};
