// Benchmark (never run by ctest) of the reference server on loopback:
// signed ~11 KiB "glStats" reports from 1, 8, 32 and 128 clients, one
// connection per report as the program does, after one sign-in; then
// sign-ins while 32 password guessers, each at its own loopback address,
// hammer one account.
//
//   ingest_bench [SECONDS_PER_LEVEL] [--server PATH]
//
// --server runs another build of gloamtest-apiserver (for example one of an
// older version) with a database of its own.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/apiserver/api_request.h"
#include "tests/apiserver/raw_http.h"
#include "tests/support/child_process.h"
#include "tests/support/reference_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bounds each setup command, the wait for the server's first output line and the final stop.
constexpr int kCommandTimeoutMs = 60000;
constexpr int kClientCounts[] = {1, 8, 32, 128};
// Guesser g sends from 127.0.1.(g + 1), so the count must keep that last number a valid address
// byte. The printed labels spell out 32 and must change with it.
constexpr int kGuessers = 32;
// StartServer creates these accounts and SignInWhileGuessing signs in to each one once, so both
// must build the same names and passwords.
constexpr int kFreshAccounts = 16;
// Makes a document of about 11 KiB, the size of the program's report on Mesa.
constexpr int kExtensions = 512;
const char kUser[] = "bench";
const char kPassword[] = "bench password 1";

// Filled in by StartServer, then only read, which lets the client threads share it without a lock.
struct CTarget {
    int port = 0;
    std::string key;
    std::string secret;
};

// "key: ABC" -> "ABC".
std::string ValueAfter(const std::string& text, const std::string& label) {
    size_t at = text.find(label);
    // For "key: ABC\n" the label starts at 0 and the newline is at 8, so 8 - 0 - 5 = 3 characters
    // are taken. Without a newline the length is huge and substr stops at the end of the text.
    return at == std::string::npos
               ? std::string()
               : text.substr(at + label.size(), text.find('\n', at) - at - label.size());
}

// A database with one application, the benchmark account and the fresh
// accounts, and the server on a free port.
bool StartServer(const std::string& binary, const std::string& folder, CChildProcess& process,
                 CTarget& target) {
    std::string db = folder + "/bench.db";
    CProcessResult result;
    // Runs one command of the server binary against the benchmark database; a command that starts
    // but exits with a nonzero code counts as failed too.
    auto run = [&](std::vector<std::string> args, const std::string& input) {
        args.insert(args.begin(), binary);
        args.push_back("--db");
        args.push_back(db);
        return RunProcess(args, input, result, kCommandTimeoutMs) && result.exitCode == 0;
    };
    if (!run({"init"}, "") || !run({"add-app", "--name", "bench"}, "")) {
        return false;
    }
    // Both values are read before the next run() call reuses result.
    target.key = ValueAfter(result.out, "key: ");
    target.secret = ValueAfter(result.out, "secret: ");
    if (!run({"add-account", "--user", kUser}, std::string(kPassword) + "\n")) {
        return false;
    }
    for (int i = 0; i < kFreshAccounts; ++i) {
        std::string name = "fresh" + std::to_string(i);
        if (!run({"add-account", "--user", name}, name + " password\n")) {
            return false;
        }
    }
    // Port 0 lets the system choose a free port, so the real one is taken from the end of the line
    // the server prints, after the last colon.
    if (!process.Start({binary, "serve", "--db", db, "--port", "0"}, folder + "/server.log")) {
        return false;
    }
    std::string line;
    if (!process.ReadLine(line, kCommandTimeoutMs)) {
        return false;
    }
    target.port = std::atoi(line.c_str() + line.rfind(':') + 1);
    return target.port > 0;
}

// Counting from 1000 keeps every name at 21 characters, so the list is 512 * 21 + 511 spaces =
// 11263 bytes.
std::string ExtensionList() {
    std::string list;
    for (int i = 0; i < kExtensions; ++i) {
        list += (i ? " GL_EXT_benchmark_" : "GL_EXT_benchmark_") + std::to_string(1000 + i);
    }
    return list;
}

// A status of 0 marks an exchange that brought no complete response.
struct CSample {
    double milliseconds;
    int status;
};

// Picks the nearest rank from a sorted copy. With 10 values, 0.5 gives 0.5 * 9 + 0.5 = 5, the
// sixth value, and 0.99 gives 9.41, cut to 9, the largest.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// The time covers connecting, sending and reading until the server closes. Building and signing
// the request happen before the clock starts, because the caller passes it in finished.
CSample Timed(const CTarget& target, const std::string& request,
              const std::string& source = "127.0.0.1") {
    Clock::time_point start = Clock::now();
    CRawResponse answer = RawExchange(target.port, request, source);
    std::chrono::duration<double, std::milli> took = Clock::now() - start;
    return CSample{took.count(), answer.ok ? answer.status : 0};
}

// The timestamp is taken when the call object is made, so a request should be built just before it
// is sent. The method goes into both the signature and the path, and the two must agree.
std::string SignedRequest(const CTarget& target, const std::string& method, const std::string& data,
                          const std::string& authorization) {
    CSignedCall call;
    call.method = method;
    call.key = target.key;
    call.secret = target.secret;
    call.data = data;
    return RawRequest("POST", "/api/" + method, call.Form(), authorization);
}

// The rate and percentiles cover only 200 answers, so quick refusals can't make the server look
// faster. A duration of 0 prints a rate of 0.0.
void PrintLine(const char* what, const std::vector<CSample>& samples, double seconds) {
    std::vector<double> okTimes;
    int busy = 0;
    int other = 0;
    for (const CSample& s : samples) {
        if (s.status == 200) {
            okTimes.push_back(s.milliseconds);
        } else if (s.status == 503) {
            ++busy;
        } else {
            // Includes 429 refusals and the 0 of failed exchanges.
            ++other;
        }
    }
    std::printf("%-34s %7zu %6d %6d %9.1f %9.1f %9.1f\n", what, okTimes.size(), busy, other,
                seconds > 0 ? static_cast<double>(okTimes.size()) / seconds : 0.0,
                Percentile(okTimes, 0.5), Percentile(okTimes, 0.99));
}

void Ingest(const CTarget& target, int clients, double seconds) {
    const std::string extensions = ExtensionList();
    const std::string credentials = BasicAuth(kUser, kPassword);
    std::vector<CSample> samples;
    std::mutex mutex;
    std::atomic<bool> stop{false};
    Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // Each client at an address of its own, as players are: the
            // server keeps at most 32 connections open per address.
            const std::string source = "127.0.2." + std::to_string(c % 250 + 1);
            for (int r = 0; !stop; ++r) {
                std::string document =
                    ReportDocument("bench " + std::to_string(clients) + "/" + std::to_string(c) +
                                       "/" + std::to_string(r),
                                   extensions);
                CSample sample =
                    Timed(target, SignedRequest(target, "glStats", document, credentials), source);
                std::lock_guard<std::mutex> lock(mutex);
                samples.push_back(sample);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::chrono::duration<double> took = Clock::now() - start;
    std::string what = "glStats, " + std::to_string(clients) + " client(s)";
    PrintLine(what.c_str(), samples, took.count());
}

// Measures real sign-ins while wrong passwords for kUser keep arriving. Fresh accounts and the
// attacked one alternate, so both groups see the same load.
void SignInWhileGuessing(const CTarget& target) {
    std::atomic<bool> stop{false};
    std::atomic<long> guesses{0};
    std::atomic<long> throttled{0};
    std::vector<std::thread> guessers;
    for (int g = 0; g < kGuessers; ++g) {
        guessers.emplace_back([&, g] {
            std::string source = "127.0.1." + std::to_string(g + 1);
            for (long n = 0; !stop; ++n) {
                std::string wrong = BasicAuth(kUser, "guess " + std::to_string(n));
                CSample sample = Timed(target, SignedRequest(target, "login", "{}", wrong), source);
                ++guesses;
                throttled += sample.status == 429 ? 1 : 0;
            }
        });
    }
    // The guessers' free attempts are spent first, as in a long attack.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Clock::time_point start = Clock::now();
    std::vector<CSample> fresh;
    std::vector<CSample> again;
    for (int i = 0; i < kFreshAccounts; ++i) {
        std::string name = "fresh" + std::to_string(i);
        fresh.push_back(Timed(
            target, SignedRequest(target, "login", "{}", BasicAuth(name, name + " password"))));
        again.push_back(
            Timed(target, SignedRequest(target, "login", "{}", BasicAuth(kUser, kPassword))));
    }
    // Both rows are given this one duration, which spans all 32 sign-ins, so each row's rate is
    // about half of the combined rate.
    std::chrono::duration<double> took = Clock::now() - start;
    stop = true;
    for (std::thread& thread : guessers) {
        thread.join();
    }
    PrintLine("first sign-in, 32 guessers", fresh, took.count());
    PrintLine("attacked user signs in, 32 guessers", again, took.count());
    std::printf("guesses sent: %ld, answered 429: %ld\n", guesses.load(), throttled.load());
}

}  // namespace

// Any argument other than --server with its path is read as the seconds per level, and the last
// one wins.
int main(int argc, char** argv) {
    double seconds = 5;
    std::string binary = CReferenceServer::BinaryPath();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--server" && i + 1 < argc) {
            binary = argv[++i];
        } else {
            seconds = std::atof(argv[i]);
        }
    }
    // mkdtemp replaces the six X characters in place, so folder holds the real path afterwards.
    std::string folder = (std::filesystem::temp_directory_path() / "gloamtest-bench-XXXXXX");
    if (!mkdtemp(&folder[0])) {
        std::fprintf(stderr, "ingest_bench: cannot create a temporary folder\n");
        return 1;
    }
    int status = 0;
    {
        // This block ends the server's lifetime before the folder with its database and log is
        // removed.
        CChildProcess process;
        CTarget target;
        if (!StartServer(binary, folder, process, target)) {
            std::fprintf(stderr, "ingest_bench: cannot start %s\n", binary.c_str());
            status = 1;
        } else {
            std::printf("server: %s, %.0f s per level, report of %zu bytes\n", binary.c_str(),
                        seconds, ReportDocument("bench 1/1/1", ExtensionList()).size());
            std::printf("%-34s %7s %6s %6s %9s %9s %9s\n", "", "200", "503", "other", "per s",
                        "p50 ms", "p99 ms");
            std::vector<CSample> login = {
                Timed(target, SignedRequest(target, "login", "{}", BasicAuth(kUser, kPassword)))};
            PrintLine("sign-in, no other traffic", login, 0);
            for (int clients : kClientCounts) {
                Ingest(target, clients, seconds);
            }
            SignInWhileGuessing(target);
        }
        process.Stop(kCommandTimeoutMs);
    }
    // With an error code passed in, a failed removal doesn't throw and the exit status stays that
    // of the benchmark.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
