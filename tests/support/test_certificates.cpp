/*
 * Builds two self-signed CAs and one server certificate per kind with OpenSSL, and saves them as
 * PEM files in one folder. CTestCertificates::Write drives the work: a profile tells Issue what to
 * put in a certificate, Issue makes the key, fills the certificate and signs it, and two small
 * writers save the results. The CAs come first because their keys sign the rest. A step that fails
 * returns false with the reason in `error`, and the run stops there. Shared takes the same path
 * once per process and keeps its folder until exit.
 */
#include "tests/support/test_certificates.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/support/temp_folder.h"

namespace {

constexpr long kSecondsPerDay = 24 * 60 * 60;
// Valid from a day back, so that a clock a little behind still accepts them,
// for long enough that files written once serve many test runs.
constexpr long kValidBeforeDays = 1;
constexpr long kValidForDays = 365;
// The expired one was valid for a month that ended a day ago.
constexpr long kExpiredStartDays = 31;
constexpr long kExpiredEndDays = 1;
constexpr int kSerialBytes = 16;

struct CKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CX509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
// Freeing the BIO also closes its file, so each PEM file is closed when its writer returns.
struct CBioFree {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, CKeyFree>;
using X509Ptr = std::unique_ptr<X509, CX509Free>;
using BioPtr = std::unique_ptr<BIO, CBioFree>;

// Key and certificate stay together because an issued CA signs later certificates with its key and
// lends them its subject as issuer name.
struct CIssued {
    KeyPtr key;
    X509Ptr certificate;
};

// What a certificate is: its subject, its names and its validity, in days
// from now.
struct CProfile {
    const char* commonName;
    // Chooses the extensions: certificate signing for a CA, server authentication otherwise.
    bool authority;
    const char* subjectAltName;  // nullptr for a CA
    long notBeforeDays;          // negative: in the past
    long notAfterDays;
};

std::string OpenSslError(const std::string& what) {
    // Takes the oldest queued error, usually the root cause. The rest of the queue is cleared
    // below, so that a later failure does not report a stale one. With an empty queue the text
    // stays "no detail".
    unsigned long code = ERR_get_error();
    char text[256] = "no detail";
    if (code != 0) {
        ERR_error_string_n(code, text, sizeof(text));
    }
    ERR_clear_error();
    return what + ": " + text;
}

bool SetRandomSerial(X509* certificate) {
    unsigned char bytes[kSerialBytes];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1) {
        return false;
    }
    // A serial number is positive: the top bit clear.
    bytes[0] &= 0x7f;
    // The bytes are read most significant first, so the bit cleared above is the number's top one:
    // a first byte of 0xff becomes 0x7f, leaving 127 random bits.
    BIGNUM* number = BN_bin2bn(bytes, sizeof(bytes), nullptr);
    // The serial is written straight into the certificate's own field, so there is nothing to set
    // afterwards.
    bool ok = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    BN_free(number);
    return ok;
}

bool AddExtension(X509* certificate, X509V3_CTX& context, int nid, const char* value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // The certificate takes a copy, appended at the end (-1), so the extension is freed here
    // whether or not adding it worked.
    bool ok = extension && X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return ok;
}

// The certificate must already have its public key, which "hash" digests into the subject key
// identifier. That extension goes first because the authority identifier is copied from the
// issuer's, and for a self-signed CA the issuer is this same certificate.
bool AddExtensions(X509* certificate, X509* issuer, const CProfile& profile) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    if (!AddExtension(certificate, context, NID_subject_key_identifier, "hash") ||
        !AddExtension(certificate, context, NID_authority_key_identifier, "keyid:always")) {
        return false;
    }
    if (profile.authority) {
        return AddExtension(certificate, context, NID_basic_constraints, "critical,CA:TRUE") &&
               AddExtension(certificate, context, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    return AddExtension(certificate, context, NID_basic_constraints, "critical,CA:FALSE") &&
           AddExtension(certificate, context, NID_key_usage, "critical,digitalSignature") &&
           AddExtension(certificate, context, NID_ext_key_usage, "serverAuth") &&
           AddExtension(certificate, context, NID_subject_alt_name, profile.subjectAltName);
}

// A new P-256 key and a certificate for it, signed by `issuer` (itself when
// null: a self-signed CA).
bool Issue(const CProfile& profile, const CIssued* issuer, CIssued& out, std::string& error) {
    out.key.reset(EVP_EC_gen("P-256"));
    out.certificate.reset(X509_new());
    if (!out.key || !out.certificate) {
        error = OpenSslError("cannot make a key");
        return false;
    }
    X509* certificate = out.certificate.get();
    X509_NAME* subject = X509_get_subject_name(certificate);
    // Version 2 in the encoding means X.509 v3, the version that allows extensions. The chain
    // stops at the first failure, so the error reported below belongs to that step. Validity is
    // counted in seconds from now: -1 day gives -86400.
    bool ok = X509_set_version(certificate, 2) == 1 && SetRandomSerial(certificate) &&
              X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char*>("gloamtest tests"),
                                         -1, -1, 0) == 1 &&
              X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char*>(profile.commonName),
                                         -1, -1, 0) == 1 &&
              X509_set_pubkey(certificate, out.key.get()) == 1 &&
              X509_time_adj_ex(X509_getm_notBefore(certificate), 0,
                               profile.notBeforeDays * kSecondsPerDay, nullptr) &&
              X509_time_adj_ex(X509_getm_notAfter(certificate), 0,
                               profile.notAfterDays * kSecondsPerDay, nullptr);
    // Without an issuer the certificate names itself as issuer and is signed with its own new key.
    X509* signer = issuer ? issuer->certificate.get() : certificate;
    EVP_PKEY* signingKey = issuer ? issuer->key.get() : out.key.get();
    // Signing comes last because the signature covers every field; a change after it would make
    // the certificate fail verification. X509_sign returns the signature's length, hence the
    // comparison with 0.
    ok = ok && X509_set_issuer_name(certificate, X509_get_subject_name(signer)) == 1 &&
         AddExtensions(certificate, signer, profile) &&
         X509_sign(certificate, signingKey, EVP_sha256()) > 0;
    if (!ok) {
        error = OpenSslError(std::string("cannot make the certificate ") + profile.commonName);
    }
    return ok;
}

bool WriteCertificate(const std::string& path, X509* certificate, std::string& error) {
    BioPtr file(BIO_new_file(path.c_str(), "w"));
    if (!file || PEM_write_bio_X509(file.get(), certificate) != 1) {
        error = OpenSslError("cannot write " + path);
        return false;
    }
    return true;
}

bool WriteKey(const std::string& path, EVP_PKEY* key, std::string& error) {
    // An existing file is overwritten. With no cipher given the key is stored unencrypted, so a
    // server loads it without a passphrase.
    BioPtr file(BIO_new_file(path.c_str(), "w"));
    if (!file ||
        PEM_write_bio_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        error = OpenSslError("cannot write " + path);
        return false;
    }
    return true;
}

CProfile LeafProfile(ETestCertificate kind) {
    // Defaults for a valid localhost certificate; each case replaces just what sets its kind
    // apart. Every case must set commonName, which is empty here.
    CProfile profile = {"", false, "DNS:localhost", -kValidBeforeDays, kValidForDays};
    switch (kind) {
        case ETestCertificate::kGood:
            profile.commonName = "gloamtest good server";
            profile.subjectAltName = "DNS:localhost,IP:127.0.0.1";
            break;
        case ETestCertificate::kIp:
            profile.commonName = "gloamtest IP address server";
            profile.subjectAltName = "IP:127.0.0.1";
            break;
        case ETestCertificate::kOtherName:
            profile.commonName = "gloamtest other-name server";
            profile.subjectAltName = "DNS:other.example";
            break;
        case ETestCertificate::kExpired:
            profile.commonName = "gloamtest expired server";
            // From 31 days ago to 1 day ago: a 30-day validity that is already over.
            profile.notBeforeDays = -kExpiredStartDays;
            profile.notAfterDays = -kExpiredEndDays;
            break;
        case ETestCertificate::kUntrusted:
            // Nothing in the profile is wrong for this kind; Write makes it untrusted by signing
            // it with the second CA.
            profile.commonName = "gloamtest untrusted server";
            break;
    }
    return profile;
}

// Removes the shared set's folder when the test program ends.
class CSharedSet {
  public:
    CSharedSet() : certificates(MakeFolder()) {
        std::string error;
        if (!CTestCertificates::Write(certificates.Folder(), error)) {
            std::fprintf(stderr, "test certificates: %s\n", error.c_str());
            std::abort();
        }
    }
    ~CSharedSet() {
        // The overload with an error code reports a failed removal without throwing, since an
        // exception leaving a destructor would terminate the program.
        std::error_code ignored;
        std::filesystem::remove_all(certificates.Folder(), ignored);
    }

    const CTestCertificates certificates;

  private:
    static std::string MakeFolder() {
        std::string folder = MakeTempFolder("gloamtest-certs");
        if (folder.empty()) {
            std::perror("test certificates: cannot create a temporary folder");
            std::abort();
        }
        return folder;
    }
};

}  // namespace

// These names become file names through CertificateFile and KeyFile, so changing one renames files
// that other processes look for.
const char* TestCertificateName(ETestCertificate kind) {
    switch (kind) {
        case ETestCertificate::kGood:
            return "good";
        case ETestCertificate::kIp:
            return "ip";
        case ETestCertificate::kOtherName:
            return "other-name";
        case ETestCertificate::kExpired:
            return "expired";
        case ETestCertificate::kUntrusted:
            return "untrusted";
    }
    return "unknown";
}

std::string CTestCertificates::CaFile() const {
    return folder + "/ca.pem";
}

std::string CTestCertificates::UntrustedCaFile() const {
    return folder + "/untrusted-ca.pem";
}

// For kOtherName in folder "/tmp/x" this gives "/tmp/x/other-name-cert.pem".
std::string CTestCertificates::CertificateFile(ETestCertificate kind) const {
    return folder + "/" + TestCertificateName(kind) + "-cert.pem";
}

std::string CTestCertificates::KeyFile(ETestCertificate kind) const {
    return folder + "/" + TestCertificateName(kind) + "-key.pem";
}

bool CTestCertificates::Write(const std::string& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (ec) {
        error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    const CTestCertificates files(folder);
    const CProfile caProfile = {"gloamtest test CA", true, nullptr, -kValidBeforeDays,
                                kValidForDays};
    const CProfile otherCaProfile = {"gloamtest untrusted CA", true, nullptr, -kValidBeforeDays,
                                     kValidForDays};
    // Both CAs must outlive the loop below, which signs with their keys. Those keys are not
    // written to the folder, so no further certificate can be signed by these CAs once this
    // returns.
    CIssued ca;
    CIssued otherCa;
    if (!Issue(caProfile, nullptr, ca, error) || !Issue(otherCaProfile, nullptr, otherCa, error) ||
        !WriteCertificate(files.CaFile(), ca.certificate.get(), error) ||
        !WriteCertificate(files.UntrustedCaFile(), otherCa.certificate.get(), error)) {
        return false;
    }
    for (ETestCertificate kind : kAllTestCertificates) {
        const CIssued& issuer = kind == ETestCertificate::kUntrusted ? otherCa : ca;
        CIssued leaf;
        // A failure ends the run at once and leaves the files written so far in the folder.
        if (!Issue(LeafProfile(kind), &issuer, leaf, error) ||
            !WriteCertificate(files.CertificateFile(kind), leaf.certificate.get(), error) ||
            !WriteKey(files.KeyFile(kind), leaf.key.get(), error)) {
            return false;
        }
    }
    return true;
}

const CTestCertificates& CTestCertificates::Shared() {
    // Made on the first call, even when several threads call at once, and destroyed at normal
    // exit, so the returned reference stays valid while tests run.
    static const CSharedSet set;
    return set.certificates;
}
