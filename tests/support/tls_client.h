// A small blocking TLS client on OpenSSL for the server tests: connects to a
// loopback port, verifies the server as a browser would (when given a CA
// file), and exchanges raw bytes, so that the tests decide every byte of the
// HTTP inside. Every read and write is bounded in time.
#pragma once

#include <openssl/ssl.h>

#include <string>

struct CTlsClientOptions {
    // Sent as SNI, and the name the certificate must be for when verifying.
    std::string serverName = "localhost";
    // The only trust anchor; empty: the server's certificate is not checked.
    std::string caFile;
    // The newest protocol offered (e.g. TLS1_1_VERSION); 0: any.
    int maxVersion = 0;
};

class CTlsConnection {
  public:
    CTlsConnection() = default;
    ~CTlsConnection();
    CTlsConnection(const CTlsConnection&) = delete;
    CTlsConnection& operator=(const CTlsConnection&) = delete;

    // Connects to 127.0.0.1:`port` and completes the handshake. False with
    // OpenSSL's reason in Failure().
    bool Connect(int port, const CTlsClientOptions& options);
    bool Send(const std::string& bytes);
    // Reads until the server ends the connection; `closeNotify` tells
    // whether it ended with TLS's close_notify rather than a bare close.
    std::string ReadToEnd(bool& closeNotify);

    const std::string& Failure() const { return failure; }
    // "TLSv1.2", "TLSv1.3"; empty before a handshake.
    std::string Protocol() const;

  private:
    bool Fail(const std::string& what);

    int fd = -1;
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    std::string failure;
};

struct CTlsExchange {
    bool handshakeDone = false;
    std::string failure;  // why the handshake or the exchange failed
    std::string protocol;
    std::string received;  // every byte the server sent inside TLS
    bool closeNotify = false;
};

// One whole exchange: connect, send `request`, read to the end.
CTlsExchange TlsExchange(int port, const std::string& request, const CTlsClientOptions& options);
