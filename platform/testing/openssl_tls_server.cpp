// The OpenSSL binding of tls_server.h, on the client side's sessions.
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "platform/openssl_session.h"
#include "platform/testing/tls_server.h"

namespace platform {

TlsResult AcceptTls(SocketHandle socket, const std::string& certificateFile,
                    const std::string& keyFile, int timeLimit, TlsSession*& session) {
    session = nullptr;
    // OpenSSL's error queue belongs to the thread, so an entry left by an earlier call could be
    // taken for a failure of this handshake.
    ERR_clear_error();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) {
        return TlsResult::kHandshakeFailed;
    }
    // The certificate goes in first: OpenSSL checks the key against the certificate already loaded
    // and fails on a mismatch.
    if (SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(context);
        ERR_clear_error();
        return TlsResult::kHandshakeFailed;
    }
    TlsSession* started = NewTlsSession(context, socket, timeLimit);
    if (started == nullptr) {
        return TlsResult::kHandshakeFailed;
    }
    return RunTlsHandshake(started, SSL_accept, session);
}

bool TlsHasBuffered(TlsSession* session) {
    // When a read takes 40 bytes of a decrypted 100-byte record, 60 stay here while the socket may
    // be quiet.
    return SSL_pending(session->ssl) > 0;
}

}  // namespace platform
