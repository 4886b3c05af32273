/*
 * Runs one TLS conversation over a loopback socket with OpenSSL. Connect makes the socket, the
 * context and the session in that order and stores each in the object at once, so the destructor
 * can release whatever a failed attempt left behind. Send and ReadToEnd use that session and need
 * a Connect that returned true. TlsExchange chains the calls and copies the outcome out of its
 * local connection.
 */
#include "tests/support/tls_client.h"
#include "tests/support/slow_build.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Bounds each blocking read and write, so that a server that stops
// answering fails the test instead of hanging it.
constexpr int kIoTimeoutSeconds = ScaledMs(20000) / 1000;
constexpr size_t kReadBytes = 16 * 1024;

// True for dotted IPv4 only; "::1" counts as a host name here.
bool IsIpAddress(const std::string& name) {
    in_addr address;
    return inet_pton(AF_INET, name.c_str(), &address) == 1;
}

}  // namespace

// Works after a Connect that stopped anywhere: OpenSSL's free functions ignore null, and fd stays
// -1 until a socket exists. SSL_set_fd does not hand over the socket, so it is closed here.
CTlsConnection::~CTlsConnection() {
    SSL_free(ssl);
    SSL_CTX_free(context);
    if (fd >= 0) {
        close(fd);
    }
}

bool CTlsConnection::Fail(const std::string& what) {
    failure = what;
    // Takes the oldest queued error, the one nearest the cause.
    unsigned long code = ERR_get_error();
    if (code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof(text));
        failure += std::string(": ") + text;
    }
    // The queued error says only that verification failed; this adds the certificate's own reason,
    // such as an expired date or a wrong name.
    if (ssl && SSL_get_verify_result(ssl) != X509_V_OK) {
        failure +=
            std::string(" (") + X509_verify_cert_error_string(SSL_get_verify_result(ssl)) + ")";
    }
    // The queue belongs to the thread, so leftovers would show up in the next connection's
    // failure.
    ERR_clear_error();
    return false;
}

bool CTlsConnection::Connect(int port, const CTlsClientOptions& options) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return Fail("no socket");
    }
    // Set before connect(), because on Linux the send timeout bounds connecting too.
    timeval timeout{kIoTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        return Fail("cannot connect");
    }
    context = SSL_CTX_new(TLS_client_method());
    if (!context) {
        return Fail("no TLS context");
    }
    if (options.maxVersion != 0) {
        // Level 0 lets this client offer protocols that OpenSSL's defaults
        // refuse, so that the refusal seen is the server's.
        SSL_CTX_set_security_level(context, 0);
        // 0 means the lowest version the library supports, so TLS1_1_VERSION as maximum offers
        // everything from there up to TLS 1.1.
        SSL_CTX_set_min_proto_version(context, 0);
        SSL_CTX_set_max_proto_version(context, options.maxVersion);
    }
    if (!options.caFile.empty()) {
        if (SSL_CTX_load_verify_locations(context, options.caFile.c_str(), nullptr) != 1) {
            return Fail("cannot read " + options.caFile);
        }
        // An OpenSSL client does not insist on a valid certificate by default; this makes a bad
        // chain or name fail the handshake.
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    }
    ssl = SSL_new(context);
    if (!ssl || SSL_set_fd(ssl, fd) != 1) {
        return Fail("no TLS connection");
    }
    // Borrowed from `ssl`, so it is not freed here.
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (IsIpAddress(options.serverName)) {
        // No SNI for an address (RFC 6066).
        X509_VERIFY_PARAM_set1_ip_asc(param, options.serverName.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl, options.serverName.c_str());
        X509_VERIFY_PARAM_set1_host(param, options.serverName.c_str(), 0);
    }
    if (SSL_connect(ssl) != 1) {
        return Fail("handshake failed");
    }
    return true;
}

bool CTlsConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        size_t written = 0;
        // Empty `bytes` never gets here and counts as sent.
        if (SSL_write_ex(ssl, bytes.data() + sent, bytes.size() - sent, &written) != 1) {
            return Fail("cannot send");
        }
        sent += written;
    }
    return true;
}

std::string CTlsConnection::ReadToEnd(bool& closeNotify) {
    std::string text;
    char buffer[kReadBytes];
    closeNotify = false;
    for (;;) {
        size_t n = 0;
        if (SSL_read_ex(ssl, buffer, sizeof(buffer), &n) != 1) {
            // Must come before the queue is cleared, since SSL_get_error looks at it. A timeout or
            // a bare close leaves closeNotify false, and the text read so far is still returned.
            closeNotify = SSL_get_error(ssl, 0) == SSL_ERROR_ZERO_RETURN;
            ERR_clear_error();
            return text;
        }
        text.append(buffer, n);
    }
}

std::string CTlsConnection::Protocol() const {
    return ssl ? SSL_get_version(ssl) : "";
}

CTlsExchange TlsExchange(int port, const std::string& request, const CTlsClientOptions& options) {
    CTlsExchange exchange;
    CTlsConnection connection;
    exchange.handshakeDone = connection.Connect(port, options);
    // A failed handshake or send leaves the protocol and the received text empty.
    if (exchange.handshakeDone && connection.Send(request)) {
        exchange.protocol = connection.Protocol();
        exchange.received = connection.ReadToEnd(exchange.closeNotify);
    }
    exchange.failure = connection.Failure();
    return exchange;
}
