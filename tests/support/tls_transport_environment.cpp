// Linked into a test program whose scripted-server tests also run over TLS:
// with GLOAMTEST_TEST_TRANSPORT=tls, every scripted server made without an
// identity of its own serves https with the good test certificate, and the
// test CA stands in for the system's trust store (OpenSSL reads
// SSL_CERT_FILE), so the same tests and tables run unchanged on the other
// transport.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/scripted_server.h"
#include "tests/support/test_certificates.h"

namespace {

class CTlsTransportEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        const char* transport = std::getenv("GLOAMTEST_TEST_TRANSPORT");
        if (transport == nullptr || std::string(transport) != "tls") {
            return;
        }
        const CTestCertificates& files = CTestCertificates::Shared();
        CServerIdentity& identity = CScriptedServer::DefaultIdentity();
        identity.certificateFile = files.CertificateFile(ETestCertificate::kGood);
        identity.keyFile = files.KeyFile(ETestCertificate::kGood);
        setenv("SSL_CERT_FILE", files.CaFile().c_str(), 1);
    }
};

const ::testing::Environment* const kTlsTransport =
    ::testing::AddGlobalTestEnvironment(new CTlsTransportEnvironment);

}  // namespace
