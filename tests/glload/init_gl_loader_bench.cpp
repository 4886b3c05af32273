// Timing of the loader on a real driver (run under Xvfb, never by ctest):
// the whole InitGLLoader on a current context, against the cost of creating
// a context and making it current in the same program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "glload/gl_loader.h"
#include "tests/glload/glx_test_context.h"

namespace {

void BM_CreateAndMakeCurrent(benchmark::State& state) {
    for (auto _ : state) {
        CGLXTestContext context;
        if (!context.Create()) {
            state.SkipWithError(context.Error().c_str());
            return;
        }
        benchmark::DoNotOptimize(&context);
    }
}
BENCHMARK(BM_CreateAndMakeCurrent)->Unit(benchmark::kMillisecond);

void BM_InitGLLoader(benchmark::State& state) {
    CGLXTestContext context;
    if (!context.Create()) {
        state.SkipWithError(context.Error().c_str());
        return;
    }
    for (auto _ : state) {
        InitGLLoader();
    }
}
BENCHMARK(BM_InitGLLoader)->Unit(benchmark::kMicrosecond);

}  // namespace

// The first load in a process also pays for the driver's entry-point
// lookups warming up, so it is timed once on its own before the runs.
int main(int argc, char** argv) {
    using CClock = std::chrono::steady_clock;
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    CClock::time_point start = CClock::now();
    // Kept open to the end: Xvfb resets whenever its last client leaves, and
    // the runs below would time (or fail on) that reset.
    CGLXTestContext first;
    if (!first.Create()) {
        std::fprintf(stderr, "no GLX context: %s\n", first.Error().c_str());
        return 1;
    }
    CClock::time_point current = CClock::now();
    InitGLLoader();
    CClock::time_point loaded = CClock::now();
    std::printf("first context created and current: %lld us; first InitGLLoader: %lld us\n",
                static_cast<long long>(duration_cast<microseconds>(current - start).count()),
                static_cast<long long>(duration_cast<microseconds>(loaded - current).count()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
