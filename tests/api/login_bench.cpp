// Time of one whole signed login (connect, TLS handshake where there is one,
// request, answer) against the real reference server on loopback, over
// plain HTTP and over verified HTTPS: the handshake's cost per call, since
// every call opens its own connection.
// Run: build/tests/api/login_bench [logins per transport]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/hf_api.h"
#include "apiserver/signin/password_hash.h"
#include "net/net_client.h"
#include "tests/support/reference_server.h"
#include "tests/support/test_certificates.h"

namespace {

constexpr int kDefaultLogins = 200;
constexpr int kWarmUpLogins = 5;

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

// Milliseconds of each login; empty when one failed.
std::vector<double> TimeLogins(bool tls, int count) {
    // The production hash cost; the warm-up takes the one hash a sign-in
    // costs before the remembered credentials answer the rest.
    CReferenceServerOptions options;
    options.hashIterations = kPasswordIterations;
    if (tls) {
        options.tlsCertificate = ETestCertificate::kGood;
    }
    CReferenceServer server(options);
    if (!server.Ready()) {
        std::fprintf(stderr, "server: %s\n", server.Error().c_str());
        return {};
    }
    CHFApi api;
    api.SetAppKey(server.AppKey(), server.Secret());
    api.SetBaseUrl(server.BaseUrl());
    api.SetCaFile(CTestCertificates::Shared().CaFile());
    api.SetCredentials(server.User(), server.Password());
    std::vector<double> times;
    for (int i = 0; i < kWarmUpLogins + count; ++i) {
        int32_t status = 0;
        const auto start = std::chrono::steady_clock::now();
        api.Call("login", "{}", status, "POST");
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        if (status != 200) {
            std::fprintf(stderr, "login %d answered %d\n", i, static_cast<int>(status));
            return {};
        }
        if (i >= kWarmUpLogins) {
            times.push_back(elapsed.count());
        }
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultLogins;
    StartNetworking();
    // The client's diagnostic lines (standard error) would dominate the
    // figures; the figures go to standard output.
    if (std::freopen("/dev/null", "w", stderr) == nullptr) {
        return 1;
    }
    std::vector<double> plain = TimeLogins(false, count);
    std::vector<double> secure = TimeLogins(true, count);
    FILE* out = stdout;
    std::fprintf(out, "%d logins each, milliseconds per login (min / median / p99)\n", count);
    for (const auto& row : {std::make_pair("http ", &plain), std::make_pair("https", &secure)}) {
        if (row.second->empty()) {
            std::fprintf(out, "%s failed\n", row.first);
            continue;
        }
        std::fprintf(out, "%s %6.2f %6.2f %6.2f\n", row.first, Percentile(*row.second, 0),
                     Percentile(*row.second, 0.5), Percentile(*row.second, 0.99));
    }
    StopNetworking();
    return plain.empty() || secure.empty() ? 1 : 0;
}
