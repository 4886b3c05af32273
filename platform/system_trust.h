// The system's trust anchors for TLS server certificates: one binding per
// system, used by openssl_tls.cpp only.
#pragma once

#include <openssl/ssl.h>

namespace platform {

// Makes `context` trust what the system trusts. False when no anchor could
// be added (certificates from an extra CA file may still verify).
bool AddSystemTrustAnchors(SSL_CTX* context);

}  // namespace platform
