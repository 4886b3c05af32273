// Trust anchors on Windows: the certificates of the system's "ROOT" store,
// the ones Windows itself trusts for TLS, copied into OpenSSL's store.
// <windows.h> first: <wincrypt.h> uses its types without including it.
#include <windows.h>

#include <wincrypt.h>

#include <openssl/x509.h>

#include "platform/system_trust.h"

namespace platform {

bool AddSystemTrustAnchors(SSL_CTX* context) {
    HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
    if (store == nullptr) {
        return false;
    }
    X509_STORE* anchors = SSL_CTX_get_cert_store(context);
    int added = 0;
    PCCERT_CONTEXT certificate = nullptr;
    while ((certificate = CertEnumCertificatesInStore(store, certificate)) != nullptr) {
        const unsigned char* der = certificate->pbCertEncoded;
        X509* x509 = d2i_X509(nullptr, &der, static_cast<long>(certificate->cbCertEncoded));
        if (x509 != nullptr) {
            if (X509_STORE_add_cert(anchors, x509) == 1) {
                ++added;
            }
            X509_free(x509);
        }
    }
    CertCloseStore(store, 0);
    return added > 0;
}

}  // namespace platform
