#include "apiserver/http/tls_context.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace ssl = boost::asio::ssl;

namespace {

bool Readable(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// OpenSSL's reason, which names no file content, for the message.
std::string Reason(const boost::system::error_code& ec) {
    ERR_clear_error();
    return ec ? " (" + ec.message() + ")" : std::string();
}

}  // namespace

std::unique_ptr<ssl::context> MakeServerTlsContext(const std::string& certificateFile,
                                                   const std::string& keyFile, std::string& error) {
    if (!Readable(certificateFile, error) || !Readable(keyFile, error)) {
        return nullptr;
    }
    auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
    SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
    context->set_options(ssl::context::default_workarounds | ssl::context::no_compression);
    // An encrypted key fails to load instead of asking for its passphrase
    // on the terminal of a server that may have none.
    context->set_password_callback(
        [](size_t, ssl::context::password_purpose) { return std::string(); });
    // The key first: a certificate loaded after a key that is not its own
    // drops the key, and the check below names the mismatch, where loading
    // them the other way round fails as if the key file were unreadable.
    boost::system::error_code ec;
    if (context->use_private_key_file(keyFile, ssl::context::pem, ec)) {
        error = keyFile + " holds no PEM private key that can be read without a passphrase" +
                Reason(ec);
        return nullptr;
    }
    if (context->use_certificate_chain_file(certificateFile, ec)) {
        error = certificateFile + " holds no PEM certificate" + Reason(ec);
        return nullptr;
    }
    if (SSL_CTX_check_private_key(context->native_handle()) != 1) {
        ERR_clear_error();
        error =
            "the key in " + keyFile + " is not the key of the certificate in " + certificateFile;
        return nullptr;
    }
    return context;
}
