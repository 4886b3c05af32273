// gloamtest-test-certificates DIR: writes a fresh set of test certificates
// into DIR, for tests that run in another process or another build (the
// Windows build's tests under Wine cannot make them themselves).
#include <iostream>
#include <string>

#include "tests/support/test_certificates.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gloamtest-test-certificates DIR\n"
                     "writes ca.pem, untrusted-ca.pem and NAME-cert.pem, NAME-key.pem for NAME\n"
                     "in good, ip, other-name, expired, untrusted\n";
        return 2;
    }
    std::string error;
    if (!CTestCertificates::Write(argv[1], error)) {
        std::cerr << "gloamtest-test-certificates: " << error << "\n";
        return 1;
    }
    return 0;
}
