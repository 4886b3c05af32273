// The static OpenSSL the Windows build links: its random source, assembly
// and certificate checks work, shown by TLS handshakes between two of its own
// endpoints in memory, and it reads its configuration only from a folder that
// administrators own.
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <string>

namespace {

template <typename T, void (*Free)(T*)>
struct CFreeWith {
    void operator()(T* p) const { Free(p); }
};
using CKey = std::unique_ptr<EVP_PKEY, CFreeWith<EVP_PKEY, EVP_PKEY_free>>;
using CCertificate = std::unique_ptr<X509, CFreeWith<X509, X509_free>>;
using CContext = std::unique_ptr<SSL_CTX, CFreeWith<SSL_CTX, SSL_CTX_free>>;
using CConnection = std::unique_ptr<SSL, CFreeWith<SSL, SSL_free>>;

// A self-signed certificate for `name`, valid from now for a day.
CCertificate SelfSigned(EVP_PKEY* key, const char* name) {
    CCertificate certificate(X509_new());
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 60 * 60);
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), subject);
    X509_set_pubkey(certificate.get(), key);
    if (X509_sign(certificate.get(), key, EVP_sha256()) == 0) {
        return nullptr;
    }
    return certificate;
}

// Drives both ends over a pair of connected memory BIOs until neither wants
// more; true when both finished their handshake.
bool Handshake(SSL* client, SSL* server) {
    for (int round = 0; round < 20; ++round) {
        const int clientDone = SSL_do_handshake(client);
        const int serverDone = SSL_do_handshake(server);
        if (clientDone == 1 && serverDone == 1) {
            return true;
        }
        const int clientError = SSL_get_error(client, clientDone);
        const int serverError = SSL_get_error(server, serverDone);
        const bool waiting = (clientDone == 1 || clientError == SSL_ERROR_WANT_READ) &&
                             (serverDone == 1 || serverError == SSL_ERROR_WANT_READ);
        if (!waiting) {
            return false;
        }
    }
    return false;
}

TEST(OpenSslBuildTest, ReadsItsConfigurationFromAFolderAdministratorsOwn) {
    EXPECT_STREQ(OpenSSL_version(OPENSSL_DIR), "OPENSSLDIR: \"C:/Program Files/Common Files/SSL\"");
}

// A server with a fresh self-signed certificate for "localhost", and a client
// that trusts that certificate alone, joined by a pair of memory BIOs.
class OpenSslHandshakeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        key.reset(EVP_EC_gen("P-256"));
        ASSERT_TRUE(key);
        certificate = SelfSigned(key.get(), "localhost");
        ASSERT_TRUE(certificate);
        serverContext.reset(SSL_CTX_new(TLS_server_method()));
        ASSERT_TRUE(serverContext);
        ASSERT_EQ(1, SSL_CTX_use_certificate(serverContext.get(), certificate.get()));
        ASSERT_EQ(1, SSL_CTX_use_PrivateKey(serverContext.get(), key.get()));
        clientContext.reset(SSL_CTX_new(TLS_client_method()));
        ASSERT_TRUE(clientContext);
        SSL_CTX_set_min_proto_version(clientContext.get(), TLS1_2_VERSION);
        SSL_CTX_set_verify(clientContext.get(), SSL_VERIFY_PEER, nullptr);
        ASSERT_EQ(
            1, X509_STORE_add_cert(SSL_CTX_get_cert_store(clientContext.get()), certificate.get()));
    }

    // Joins a new client, expecting `hostName`, to a new server.
    void Connect(const char* hostName) {
        client.reset(SSL_new(clientContext.get()));
        server.reset(SSL_new(serverContext.get()));
        ASSERT_TRUE(client && server);
        ASSERT_EQ(1, SSL_set1_host(client.get(), hostName));
        ASSERT_EQ(1, SSL_set_tlsext_host_name(client.get(), hostName));
        BIO* clientEnd = nullptr;
        BIO* serverEnd = nullptr;
        ASSERT_EQ(1, BIO_new_bio_pair(&clientEnd, 0, &serverEnd, 0));
        SSL_set_bio(client.get(), clientEnd, clientEnd);
        SSL_set_bio(server.get(), serverEnd, serverEnd);
        SSL_set_connect_state(client.get());
        SSL_set_accept_state(server.get());
    }

    CKey key;
    CCertificate certificate;
    CContext serverContext;
    CContext clientContext;
    CConnection client;
    CConnection server;
};

TEST_F(OpenSslHandshakeTest, CompletesAVerifiedHandshakeAndCarriesBytes) {
    ASSERT_NO_FATAL_FAILURE(Connect("localhost"));
    ASSERT_TRUE(Handshake(client.get(), server.get()));
    EXPECT_EQ(X509_V_OK, SSL_get_verify_result(client.get()));
    EXPECT_EQ(TLS1_3_VERSION, SSL_version(client.get()));
    EXPECT_STREQ("localhost", SSL_get_servername(server.get(), TLSEXT_NAMETYPE_host_name));

    const std::string sent = "ping";
    ASSERT_EQ(static_cast<int>(sent.size()),
              SSL_write(client.get(), sent.data(), static_cast<int>(sent.size())));
    char received[16] = {};
    ASSERT_EQ(static_cast<int>(sent.size()), SSL_read(server.get(), received, sizeof received));
    EXPECT_EQ(sent, std::string(received, sent.size()));
}

TEST_F(OpenSslHandshakeTest, RefusesTheCertificateWhenExpectingAnotherName) {
    ASSERT_NO_FATAL_FAILURE(Connect("example.org"));
    EXPECT_FALSE(Handshake(client.get(), server.get()));
    EXPECT_EQ(X509_V_ERR_HOSTNAME_MISMATCH, SSL_get_verify_result(client.get()));
}

}  // namespace
