// The server's side of TLS: the certificate chain and private key from PEM
// files, TLS 1.2 or newer.
#pragma once

#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <string>

// Null with a reason in `error` when a file cannot be read, holds no PEM
// certificate or unencrypted PEM key, or the key is not the certificate's.
std::unique_ptr<boost::asio::ssl::context> MakeServerTlsContext(const std::string& certificateFile,
                                                                const std::string& keyFile,
                                                                std::string& error);
