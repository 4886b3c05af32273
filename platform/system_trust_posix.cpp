// Trust anchors on Linux and other Unix systems: OpenSSL's default
// locations, where the distribution keeps its certificate bundle (and which
// SSL_CERT_FILE / SSL_CERT_DIR override).
#include "platform/system_trust.h"

namespace platform {

bool AddSystemTrustAnchors(SSL_CTX* context) {
    return SSL_CTX_set_default_verify_paths(context) == 1;
}

}  // namespace platform
