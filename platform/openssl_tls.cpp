// The OpenSSL binding of platform/tls.h. OpenSSL reads and writes through a
// BIO of our own that calls SendBytes and ReceiveBytes of socket.h, so the
// time limits, the missing SIGPIPE and every socket binding (Winsock
// included) carry over to TLS unchanged.
#include <map>
#include <mutex>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "platform/openssl_session.h"
#include "platform/system_trust.h"

namespace platform {

namespace {

TlsSession* SessionOf(BIO* bio) {
    return static_cast<TlsSession*>(BIO_get_data(bio));
}

int SocketWrite(BIO* bio, const char* data, int length) {
    TlsSession* session = SessionOf(bio);
    BIO_clear_retry_flags(bio);
    const int sent =
        SendBytes(session->socket, data, length, session->timeLimit, session->cancel);
    session->timedOut = sent == kSocketTimedOut;
    session->cancelled = sent == kSocketCancelled;
    return sent > 0 ? sent : -1;
}

int SocketRead(BIO* bio, char* buffer, int size) {
    TlsSession* session = SessionOf(bio);
    BIO_clear_retry_flags(bio);
    const int got =
        ReceiveBytes(session->socket, buffer, size, session->timeLimit, session->cancel);
    session->timedOut = got == kSocketTimedOut;
    session->cancelled = got == kSocketCancelled;
    return got >= 0 ? got : -1;
}

long SocketControl(BIO* /*bio*/, int command, long /*number*/, void* /*pointer*/) {
    // Every write goes straight to the socket: there is nothing to flush.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

const BIO_METHOD* SocketMethod() {
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "platform socket");
        BIO_meth_set_write(m, SocketWrite);
        BIO_meth_set_read(m, SocketRead);
        BIO_meth_set_ctrl(m, SocketControl);
        return m;
    }();
    return method;
}

// Browser rules: the system's anchors plus the extra file, TLS 1.2 at least,
// and a handshake that fails unless the chain verifies.
SSL_CTX* NewClientContext(const std::string& caFile, TlsResult& problem) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) {
        problem = TlsResult::kHandshakeFailed;
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    AddSystemTrustAnchors(context);
    if (!caFile.empty() && SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr) != 1) {
        SSL_CTX_free(context);
        problem = TlsResult::kCaFileUnreadable;
        return nullptr;
    }
    return context;
}

// A client context per CA file, made once: reading the system's bundle takes
// tens of milliseconds, far more than a handshake on a near network. Returns
// a reference of the caller's own.
SSL_CTX* ClientContext(const std::string& caFile, TlsResult& problem) {
    // Kept for the whole process, never destroyed: a request may still run
    // while static objects are torn down at exit.
    static std::mutex* const mutex = new std::mutex;
    static std::map<std::string, SSL_CTX*>* const cache = new std::map<std::string, SSL_CTX*>;
    std::lock_guard<std::mutex> lock(*mutex);
    std::map<std::string, SSL_CTX*>& contexts = *cache;
    SSL_CTX*& context = contexts[caFile];
    if (context == nullptr) {
        context = NewClientContext(caFile, problem);
        if (context == nullptr) {
            contexts.erase(caFile);  // a file that appears later is read then
            return nullptr;
        }
    }
    SSL_CTX_up_ref(context);
    return context;
}

// The name checks of the certificate: an address literal against its IP
// address entries, a name against its DNS names (and then also sent as SNI,
// which is for names only).
bool ExpectHost(SSL* ssl, const std::string& hostName) {
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (X509_VERIFY_PARAM_set1_ip_asc(param, hostName.c_str()) == 1) {
        return true;
    }
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return SSL_set1_host(ssl, hostName.c_str()) == 1 &&
           SSL_set_tlsext_host_name(ssl, hostName.c_str()) == 1;
}

TlsResult VerifyFailure(long verifyResult) {
    switch (verifyResult) {
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return TlsResult::kWrongName;
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return TlsResult::kExpired;
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return TlsResult::kNotYetValid;
        default:
            return TlsResult::kUntrusted;
    }
}

// What ended a failed handshake.
TlsResult HandshakeFailure(const TlsSession& session, int error) {
    const long verifyResult = SSL_get_verify_result(session.ssl);
    if (verifyResult != X509_V_OK) {
        return VerifyFailure(verifyResult);
    }
    if (session.cancelled) {
        return TlsResult::kCancelled;
    }
    if (session.timedOut) {
        return TlsResult::kTimedOut;
    }
    if (error == SSL_ERROR_SYSCALL || error == SSL_ERROR_ZERO_RETURN) {
        return TlsResult::kConnectionLost;
    }
    const unsigned long reason = ERR_GET_REASON(ERR_peek_error());
    if (reason == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        return TlsResult::kConnectionLost;
    }
    return TlsResult::kHandshakeFailed;
}

// The socket.h result of a failed SSL_read or SSL_write.
int TransferFailure(TlsSession* session, int result) {
    const int error = SSL_get_error(session->ssl, result);
    if (error == SSL_ERROR_ZERO_RETURN) {
        return 0;
    }
    session->broken = true;
    if (session->cancelled) {
        return kSocketCancelled;
    }
    return session->timedOut ? kSocketTimedOut : kSocketError;
}

}  // namespace

TlsSession* NewTlsSession(SSL_CTX* context, SocketHandle socket, int timeLimit) {
    TlsSession* session = new TlsSession;
    session->socket = socket;
    session->timeLimit = timeLimit;
    session->ssl = SSL_new(context);
    SSL_CTX_free(context);  // the connection holds its own reference
    BIO* bio = session->ssl != nullptr ? BIO_new(SocketMethod()) : nullptr;
    if (bio == nullptr) {
        AbandonTls(session);
        return nullptr;
    }
    BIO_set_data(bio, session);
    BIO_set_init(bio, 1);
    SSL_set_bio(session->ssl, bio, bio);
    return session;
}

TlsResult RunTlsHandshake(TlsSession* started, int (*handshake)(SSL*), TlsSession*& session) {
    const int result = handshake(started->ssl);
    if (result != 1) {
        const TlsResult failure = HandshakeFailure(*started, SSL_get_error(started->ssl, result));
        AbandonTls(started);
        return failure;
    }
    session = started;
    return TlsResult::kEstablished;
}

TlsResult StartTls(SocketHandle socket, const std::string& hostName, const std::string& caFile,
                   int timeLimit, TlsSession*& session, const CancelSignal* cancel) {
    session = nullptr;
    ERR_clear_error();
    TlsResult problem = TlsResult::kHandshakeFailed;
    SSL_CTX* context = ClientContext(caFile, problem);
    if (context == nullptr) {
        return problem;
    }
    TlsSession* started = NewTlsSession(context, socket, timeLimit);
    if (started == nullptr) {
        return TlsResult::kHandshakeFailed;
    }
    started->cancel = cancel;
    if (!ExpectHost(started->ssl, hostName)) {
        AbandonTls(started);
        return TlsResult::kHandshakeFailed;
    }
    return RunTlsHandshake(started, SSL_connect, session);
}

int TlsSend(TlsSession* session, const void* data, int length, int timeLimit,
            const CancelSignal* cancel) {
    ERR_clear_error();
    session->timeLimit = timeLimit;
    session->cancel = cancel;
    const int result = SSL_write(session->ssl, data, length);
    return result > 0 ? result : TransferFailure(session, result);
}

int TlsReceive(TlsSession* session, void* buffer, int size, int timeLimit,
               const CancelSignal* cancel) {
    ERR_clear_error();
    session->timeLimit = timeLimit;
    session->cancel = cancel;
    const int result = SSL_read(session->ssl, buffer, size);
    return result > 0 ? result : TransferFailure(session, result);
}

void AbandonTls(TlsSession* session) {
    if (session != nullptr) {
        session->broken = true;
        EndTls(session);
    }
}

void EndTls(TlsSession* session) {
    if (session == nullptr) {
        return;
    }
    if (session->ssl != nullptr) {
        if (!session->broken) {
            // Best effort: a peer that takes nothing right now is not waited for.
            session->timeLimit = 0;
            session->cancel = nullptr;
            SSL_shutdown(session->ssl);
        }
        SSL_free(session->ssl);
    }
    ERR_clear_error();
    delete session;
}

}  // namespace platform
