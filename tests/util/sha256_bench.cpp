// SHA-256 throughput on 64 KiB buffers, this implementation beside OpenSSL's.
// Run: build/tests/util/sha256_bench
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <vector>

#include "util/sha256.h"

namespace {

// An int, 65536, used both as the length hashed and in the byte totals.
constexpr int kBufferSize = 64 * 1024;

std::vector<uint8_t> Buffer() {
    std::vector<uint8_t> buffer(kBufferSize);
    for (size_t i = 0; i < buffer.size(); ++i) {
        // A fixed pattern, 7, 138, 13 and so on modulo 256; 131 is odd, so all 256 values occur
        // before it repeats.
        buffer[i] = static_cast<uint8_t>(i * 131 + 7);
    }
    return buffer;
}

void BM_CSHA256(benchmark::State& state) {
    const std::vector<uint8_t> buffer = Buffer();
    CSHA256 sha;
    for (auto _ : state) {
        // The buffer is filled before the loop and stays out of the timing, while the hex
        // conversion below is inside it.
        sha.HashBuffer(buffer.data(), kBufferSize);
        benchmark::DoNotOptimize(sha.HexDigest());
    }
    // Multiplied in 64 bits: 32768 iterations already make 2^31 bytes, too many for an int.
    state.SetBytesProcessed(int64_t{state.iterations()} * kBufferSize);
}
BENCHMARK(BM_CSHA256);

void BM_OpenSSL(benchmark::State& state) {
    const std::vector<uint8_t> buffer = Buffer();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    for (auto _ : state) {
        EVP_Digest(buffer.data(), buffer.size(), digest, &n, EVP_sha256(), nullptr);
        // Keeps the compiler from dropping a digest nobody reads.
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t{state.iterations()} * kBufferSize);
}
BENCHMARK(BM_OpenSSL);

// Prints the usual table, then how many times slower CSHA256 is than OpenSSL.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Results can arrive over several calls, so the times are kept in members until main reads
    // them. A repeated benchmark leaves its last time.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double perIteration = run.GetAdjustedRealTime();
            if (run.benchmark_name() == "BM_CSHA256") {
                ours = perIteration;
            } else if (run.benchmark_name() == "BM_OpenSSL") {
                openssl = perIteration;
            }
        }
    }
    // 0 means that the benchmark has not reported.
    double ours = 0;
    double openssl = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A command-line filter can leave one benchmark out; its time stays 0, and no ratio is
    // printed.
    if (reporter.ours > 0 && reporter.openssl > 0) {
        std::printf("CSHA256 time / OpenSSL time on 64 KiB: %.2f\n",
                    reporter.ours / reporter.openssl);
    }
    benchmark::Shutdown();
    return 0;
}
