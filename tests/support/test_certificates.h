// Certificates for the HTTPS tests, made fresh with OpenSSL: one test CA and
// server certificates signed by it, each wrong in one way, written as PEM
// files so that in-process tests, child processes and the Windows build's
// tests (through the gloamtest-test-certificates tool) all use the same set.
// Every name a certificate is for is in its subjectAltName; the subject's
// common name is never a host name.
#pragma once

#include <string>
#include <utility>

enum class ETestCertificate {
    kGood,       // DNS localhost and IP address 127.0.0.1, signed by the test CA
    kIp,         // IP address 127.0.0.1 only
    kOtherName,  // DNS other.example only
    kExpired,    // DNS localhost, its validity ended a day ago
    kUntrusted,  // DNS localhost, signed by a second CA that is not in the CA file
};

const ETestCertificate kAllTestCertificates[] = {
    ETestCertificate::kGood, ETestCertificate::kIp, ETestCertificate::kOtherName,
    ETestCertificate::kExpired, ETestCertificate::kUntrusted};

// "good", "ip", "other-name", "expired", "untrusted": the files' base names.
const char* TestCertificateName(ETestCertificate kind);

// The files of one set in a folder:
//   ca.pem                    the test CA (the only trust anchor)
//   NAME-cert.pem             the server certificate of each kind
//   NAME-key.pem              its private key (PKCS#8, not encrypted)
//   untrusted-ca.pem          the second CA, for tests that need to show it
class CTestCertificates {
  public:
    explicit CTestCertificates(std::string folder) : folder(std::move(folder)) {}

    // Makes new keys and certificates and writes the whole set into
    // `folder` (created when missing). False with a reason in `error`.
    static bool Write(const std::string& folder, std::string& error);
    // A set made once per process in a temporary folder, removed at exit.
    // Aborts the test program when it cannot be made (nothing can pass then).
    static const CTestCertificates& Shared();

    const std::string& Folder() const { return folder; }
    std::string CaFile() const;
    std::string UntrustedCaFile() const;
    std::string CertificateFile(ETestCertificate kind) const;
    std::string KeyFile(ETestCertificate kind) const;

  private:
    std::string folder;
};
