// The test certificates, checked with OpenSSL's own chain and name
// verification as a TLS client does it: each kind fails for its one reason.
#include "tests/support/test_certificates.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/slow_build.h"

namespace {

constexpr int kToolTimeoutMs = ScaledMs(30000);

struct CX509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using X509Ptr = std::unique_ptr<X509, CX509Free>;

X509Ptr ReadCertificate(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        return nullptr;
    }
    X509Ptr certificate(PEM_read_X509(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    return certificate;
}

// The verification result of `leafFile` for `name` (a host name, or an IP
// address when `isAddress`), with the certificates of `caFiles` as the only
// trust anchors, for use by a TLS server; X509_V_OK when it verifies.
int Verify(const std::string& leafFile, const std::vector<std::string>& caFiles,
           const std::string& name, bool isAddress) {
    X509Ptr leaf = ReadCertificate(leafFile);
    if (!leaf) {
        ADD_FAILURE() << "cannot read " << leafFile;
        return -1;
    }
    X509_STORE* store = X509_STORE_new();
    for (const std::string& caFile : caFiles) {
        EXPECT_EQ(X509_STORE_load_file(store, caFile.c_str()), 1) << caFile;
    }
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, leaf.get(), nullptr);
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context);
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    // Strict checks: the certificates are also well-formed by RFC 5280.
    X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_X509_STRICT);
    if (isAddress) {
        X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str());
    } else {
        X509_VERIFY_PARAM_set1_host(param, name.c_str(), 0);
    }
    int result = X509_verify_cert(context) == 1 ? X509_V_OK : X509_STORE_CTX_get_error(context);
    X509_STORE_CTX_free(context);
    X509_STORE_free(store);
    return result;
}

void ExpectEachKindFailsForItsReason(const CTestCertificates& files) {
    struct Case {
        ETestCertificate kind;
        const char* name;
        bool isAddress;
        bool withUntrustedCa;  // the second CA trusted too
        int expected;
    };
    const Case cases[] = {
        {ETestCertificate::kGood, "localhost", false, false, X509_V_OK},
        // Names match whole labels, without regard to case (RFC 6125).
        {ETestCertificate::kGood, "LOCALHOST", false, false, X509_V_OK},
        {ETestCertificate::kGood, "127.0.0.1", true, false, X509_V_OK},
        {ETestCertificate::kGood, "127.0.0.2", true, false, X509_V_ERR_IP_ADDRESS_MISMATCH},
        {ETestCertificate::kGood, "other.example", false, false, X509_V_ERR_HOSTNAME_MISMATCH},
        {ETestCertificate::kIp, "127.0.0.1", true, false, X509_V_OK},
        {ETestCertificate::kIp, "127.0.0.2", true, false, X509_V_ERR_IP_ADDRESS_MISMATCH},
        {ETestCertificate::kIp, "localhost", false, false, X509_V_ERR_HOSTNAME_MISMATCH},
        {ETestCertificate::kOtherName, "localhost", false, false, X509_V_ERR_HOSTNAME_MISMATCH},
        {ETestCertificate::kOtherName, "other.example", false, false, X509_V_OK},
        {ETestCertificate::kExpired, "localhost", false, false, X509_V_ERR_CERT_HAS_EXPIRED},
        {ETestCertificate::kUntrusted, "localhost", false, false,
         X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
        // Only the missing trust anchor is wrong with it.
        {ETestCertificate::kUntrusted, "localhost", false, true, X509_V_OK},
    };
    for (const Case& c : cases) {
        std::vector<std::string> caFiles = {files.CaFile()};
        if (c.withUntrustedCa) {
            caFiles.push_back(files.UntrustedCaFile());
        }
        int result = Verify(files.CertificateFile(c.kind), caFiles, c.name, c.isAddress);
        EXPECT_EQ(result, c.expected) << TestCertificateName(c.kind) << " for " << c.name << ": "
                                      << X509_verify_cert_error_string(result);
    }
}

TEST(TestCertificatesTest, EachKindVerifiesOrFailsForItsOneReason) {
    ExpectEachKindFailsForItsReason(CTestCertificates::Shared());
}

TEST(TestCertificatesTest, TheToolWritesAWholeSetThatVerifiesTheSame) {
    const CTestCertificates& shared = CTestCertificates::Shared();
    const std::string folder = shared.Folder() + "/from-tool/nested";
    CProcessResult result;
    ASSERT_TRUE(RunProcess({GLOAMTEST_TEST_CERTIFICATES_PATH, folder}, "", result, kToolTimeoutMs));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const CTestCertificates written(folder);
    for (ETestCertificate kind : kAllTestCertificates) {
        EXPECT_TRUE(std::filesystem::is_regular_file(written.KeyFile(kind)))
            << TestCertificateName(kind);
    }
    ExpectEachKindFailsForItsReason(written);
    // A new set each time: the shared CA does not vouch for the new leaves.
    EXPECT_EQ(Verify(written.CertificateFile(ETestCertificate::kGood), {shared.CaFile()},
                     "localhost", false),
              X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
}

TEST(TestCertificatesTest, TheToolRefusesAMissingFolderArgumentAndAnUnwritableFolder) {
    CProcessResult result;
    ASSERT_TRUE(RunProcess({GLOAMTEST_TEST_CERTIFICATES_PATH}, "", result, kToolTimeoutMs));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("usage:"), std::string::npos) << result.err;
    ASSERT_TRUE(RunProcess({GLOAMTEST_TEST_CERTIFICATES_PATH, "/proc/gloamtest-certificates"}, "",
                           result, kToolTimeoutMs));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("/proc/gloamtest-certificates"), std::string::npos) << result.err;
}

}  // namespace
