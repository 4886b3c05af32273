// Benchmark (never run by ctest) of the studio page and of opening an old
// database, over loopback with the real server. The database is filled
// directly with bulk SQL (tests/apiserver/generated_reports.h): short
// synthetic reports, each with a renderer and a GL version name of its own,
// so that a million reports have a million distinct names of each.
//
//   summary_bench [--server PATH] [REPORTS...]          default: 10000 1000000
//       the studio page's p50 and p99, alone and while 8 clients send
//       reports, and the rate of those reports with and without the page
//       being fetched meanwhile
//   summary_bench [--server PATH] --upgrade REPORTS
//       a database of the first layout with that many reports opened by
//       "serve": the time to the first answer and until the judging of the
//       stored reports ends, and the rate of reports from 8 clients in the
//       first seconds after the first answer
//
//   summary_bench [--server PATH] --machines MACHINES LISTS
//       that many machines with that many distinct extension lists: the
//       p50 and p99 of the studio page, what-if answers, the trends of a
//       range of days and filtered views, and the export of every machine
//       as CSV in rows a second with the server's memory before and at most
//       during it
//
// --server runs another build of gloamtest-apiserver (an older one, say).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apiserver/signin/password_hash.h"
#include "tests/apiserver/api_request.h"
#include "tests/apiserver/generated_reports.h"
#include "tests/apiserver/hostile_client.h"
#include "tests/apiserver/raw_http.h"
#include "tests/support/child_process.h"
#include "tests/support/reference_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCommandTimeoutMs = 600000;
constexpr int kPageRequests = 100;
constexpr int kIngestClients = 8;
constexpr double kIngestSeconds = 5;
// An old server upgrades before it answers; give up on it after this long.
constexpr double kUpgradeGiveUpSeconds = 900;
const char kStudioPassword[] = "bench-studio";
const char kUser[] = "bench";
const char kPassword[] = "bench password 1";

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

std::string ValueAfter(const std::string& text, const std::string& label) {
    size_t at = text.find(label);
    return at == std::string::npos
               ? std::string()
               : text.substr(at + label.size(), text.find('\n', at) - at - label.size());
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct STarget {
    std::string binary;
    std::string database;
    std::string log;
    std::string key;
    std::string secret;
    int port = 0;
    CChildProcess process;
};

bool Serve(STarget& target) {
    std::string line;
    if (!target.process.Start({target.binary, "serve", "--db", target.database, "--port", "0"},
                              target.log) ||
        !target.process.ReadLine(line, kCommandTimeoutMs)) {
        std::fprintf(stderr, "summary_bench: the server did not start:\n%s\n",
                     ReadFile(target.log).c_str());
        return false;
    }
    target.port = std::atoi(line.c_str() + line.rfind(':') + 1);
    return target.port > 0;
}

std::string SignedReport(const STarget& target, const std::string& renderer) {
    CSignedCall call;
    call.method = "glStats";
    call.key = target.key;
    call.secret = target.secret;
    call.data = ReportDocument(renderer);
    return RawRequest("POST", "/api/glStats", call.Form(), BasicAuth(kUser, kPassword));
}

struct SIngest {
    size_t reports = 0;
    double seconds = 0;
    std::vector<double> times;
};

// Sends reports from kIngestClients clients until `stop`.
SIngest Ingest(const STarget& target, const std::atomic<bool>& stop) {
    std::vector<std::vector<double>> times(kIngestClients);
    std::vector<std::thread> clients;
    Clock::time_point start = Clock::now();
    for (int c = 0; c < kIngestClients; ++c) {
        clients.emplace_back([&, c] {
            for (int n = 0; !stop; ++n) {
                std::string request =
                    SignedReport(target, "bench " + std::to_string(c) + "/" + std::to_string(n));
                Clock::time_point sent = Clock::now();
                if (RawExchange(target.port, request).status == 200) {
                    times[c].push_back(Seconds(sent) * 1000);
                }
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    SIngest result;
    result.seconds = Seconds(start);
    for (const std::vector<double>& client : times) {
        result.times.insert(result.times.end(), client.begin(), client.end());
    }
    result.reports = result.times.size();
    return result;
}

// Fetches the studio page `count` times, with `query` when given; the
// times in ms.
std::vector<double> FetchPage(const STarget& target, int count, const std::string& query = "") {
    std::string request = RawRequest("GET", "/studio/" + query, "",
                                     BasicAuth("studio", kStudioPassword));
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        Clock::time_point start = Clock::now();
        CRawResponse answer = RawExchange(target.port, request);
        if (answer.status != 200) {
            std::fprintf(stderr, "summary_bench: the page answered %d\n", answer.status);
            return {};
        }
        times.push_back(Seconds(start) * 1000);
    }
    return times;
}

void PrintIngest(const char* what, const SIngest& ingest) {
    std::printf("  reports from %d clients, %s: %.0f/s, p50 %.1f ms, p99 %.1f ms\n", kIngestClients,
                what, static_cast<double>(ingest.reports) / ingest.seconds,
                Percentile(ingest.times, 0.5), Percentile(ingest.times, 0.99));
}

bool RunCommand(const STarget& target, std::vector<std::string> args, const std::string& input,
                CProcessResult& result) {
    args.insert(args.begin(), target.binary);
    args.insert(args.end(), {"--db", target.database});
    if (!RunProcess(args, input, result, kCommandTimeoutMs) || result.exitCode != 0) {
        std::fprintf(stderr, "summary_bench: %s failed: %s\n", args[1].c_str(), result.err.c_str());
        return false;
    }
    return true;
}

// A new database with an application, the player account and the studio's
// password, made by the server's own commands.
bool InitDatabase(STarget& target) {
    CProcessResult result;
    // The production cost of the studio's hash: its sign-in is part of what
    // the first request costs; later ones are answered from the server's
    // memory of the credentials.
    if (!RunCommand(target, {"init"}, "", result) ||
        !RunCommand(target, {"add-app", "--name", "bench"}, "", result)) {
        return false;
    }
    target.key = ValueAfter(result.out, "key: ");
    target.secret = ValueAfter(result.out, "secret: ");
    if (!RunCommand(target, {"add-account", "--user", kUser}, std::string(kPassword) + "\n",
                    result) ||
        !RunCommand(target, {"set-admin-password"}, std::string(kStudioPassword) + "\n", result)) {
        return false;
    }
    return true;
}

bool MeasurePage(STarget& target, int64_t count) {
    if (!InitDatabase(target)) {
        return false;
    }
    Clock::time_point start = Clock::now();
    std::string error;
    if (!AddJudgedReports(target.database, count, error)) {
        std::fprintf(stderr, "summary_bench: %s\n", error.c_str());
        return false;
    }
    std::printf("%lld reports stored in %.1f s\n", static_cast<long long>(count), Seconds(start));
    if (!Serve(target) || FetchPage(target, 1).empty()) {
        return false;
    }
    std::vector<double> alone = FetchPage(target, kPageRequests);
    std::atomic<bool> stop{false};
    SIngest quiet;
    std::thread quietRun([&] { quiet = Ingest(target, stop); });
    std::this_thread::sleep_for(std::chrono::duration<double>(kIngestSeconds));
    stop = true;
    quietRun.join();
    stop = false;
    SIngest busy;
    std::thread busyRun([&] { busy = Ingest(target, stop); });
    std::vector<double> beside = FetchPage(target, kPageRequests);
    stop = true;
    busyRun.join();
    if (alone.empty() || beside.empty()) {
        return false;
    }
    std::printf(
        "%lld reports: studio page alone p50 %.1f ms, p99 %.1f ms; beside the reports "
        "p50 %.1f ms, p99 %.1f ms (%d requests each)\n",
        static_cast<long long>(count), Percentile(alone, 0.5), Percentile(alone, 0.99),
        Percentile(beside, 0.5), Percentile(beside, 0.99), kPageRequests);
    PrintIngest("no page fetched", quiet);
    PrintIngest("while the page is fetched again and again", busy);
    target.process.Stop(kCommandTimeoutMs);
    return true;
}

// Reads the export of every machine (`machines`) as CSV as fast as the
// server sends it.
bool MeasureExport(const STarget& target, int64_t machines) {
    const std::string request = RawRequest("GET", "/studio/export/machines.csv", "",
                                           BasicAuth("studio", kStudioPassword));
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(target.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const long before = ServerStatusKiB(target.database, "VmRSS");
    long most = before;
    Clock::time_point start = Clock::now();
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
        close(fd);
        return false;
    }
    std::vector<char> buffer(256 * 1024);
    int64_t lineEnds = 0;  // at least a line a machine
    int64_t bytes = 0;
    ssize_t got;
    for (int reads = 1; (got = recv(fd, buffer.data(), buffer.size(), 0)) > 0; ++reads) {
        bytes += got;
        lineEnds += std::count(buffer.begin(), buffer.begin() + got, '\n');
        if (reads % 256 == 0) {
            most = std::max(most, ServerStatusKiB(target.database, "VmRSS"));
        }
    }
    const double seconds = Seconds(start);
    close(fd);
    const int64_t rows = machines;
    std::printf("  export of the machines as CSV: %lld rows, %.1f MiB in %.2f s, %.0f "
                "rows/s; server VmRSS %ld KiB before, at most %ld KiB during it\n",
                static_cast<long long>(rows), static_cast<double>(bytes) / (1024 * 1024), seconds,
                static_cast<double>(rows) / seconds, before, most);
    return lineEnds > machines;
}

bool MeasureMachines(STarget& target, int64_t machines, int64_t lists) {
    if (!InitDatabase(target)) {
        return false;
    }
    Clock::time_point start = Clock::now();
    std::string error;
    if (!AddGeneratedMachines(target.database, machines, lists, error)) {
        std::fprintf(stderr, "summary_bench: %s\n", error.c_str());
        return false;
    }
    std::printf("%lld machines with %lld extension lists stored in %.1f s\n",
                static_cast<long long>(machines), static_cast<long long>(lists),
                Seconds(start));
    if (!Serve(target) || FetchPage(target, 1).empty()) {
        return false;
    }
    const struct {
        const char* what;
        const char* query;
    } views[] = {
        {"studio page", ""},
        {"what-if (3.3, array textures, shadows)", "?gl=3.3&ext=GL_EXT_texture_array&row4=1"},
        {"what-if (2.1 and 30 extensions)",
         "?gl=2.1&ext=GL_EXT_generated_1+GL_EXT_generated_2+GL_EXT_generated_3+GL_EXT_generated_"
         "4+GL_EXT_generated_5+GL_EXT_generated_6+GL_EXT_generated_7+GL_EXT_generated_8+GL_EXT_"
         "generated_9+GL_EXT_generated_10+GL_EXT_generated_11+GL_EXT_generated_12+GL_EXT_"
         "generated_13+GL_EXT_generated_14+GL_EXT_generated_15+GL_EXT_generated_16+GL_EXT_"
         "generated_17+GL_EXT_generated_18+GL_EXT_generated_19+GL_EXT_generated_20+GL_EXT_"
         "generated_21+GL_EXT_generated_22+GL_EXT_generated_23+GL_EXT_generated_24+GL_EXT_"
         "generated_25+GL_EXT_generated_26+GL_EXT_generated_27+GL_EXT_generated_28+GL_EXT_"
         "generated_29+GL_EXT_generated_30"},
        {"a range of days (shares and trends)", "?from=2026-01-01&to=2026-06-30"},
        {"filtered by platform and vendor", "?platform=WGL&vendor=AMD"},
        {"what-if filtered by platform, with a range of days",
         "?platform=GLX&from=2026-01-01&to=2026-06-30&gl=3.3&row4=1"},
    };
    for (const auto& view : views) {
        std::vector<double> times = FetchPage(target, kPageRequests, view.query);
        if (times.empty()) {
            return false;
        }
        std::printf("  %s: p50 %.1f ms, p99 %.1f ms (%d requests)\n", view.what,
                    Percentile(times, 0.5), Percentile(times, 0.99), kPageRequests);
    }
    if (!MeasureExport(target, machines)) {
        return false;
    }
    target.process.Stop(kCommandTimeoutMs);
    return true;
}

bool MeasureUpgrade(STarget& target, int64_t count) {
    SGeneratedOwner owner;
    owner.appKey = target.key = "benchkey";
    owner.secret = target.secret = "benchsecret";
    owner.user = kUser;
    Clock::time_point start = Clock::now();
    std::string error;
    if (!HashPassword(kPassword, kMinPasswordIterations, owner.password) ||
        !WriteFirstLayoutDatabase(target.database, owner, count, error)) {
        std::fprintf(stderr, "summary_bench: %s\n", error.c_str());
        return false;
    }
    std::printf("%lld reports of the first layout written in %.1f s\n",
                static_cast<long long>(count), Seconds(start));
    start = Clock::now();
    if (!Serve(target)) {
        return false;
    }
    double listening = Seconds(start);
    // The moment the log says the judging is done, watched from the start.
    std::atomic<bool> watcherStop{false};
    double done = 0;
    std::thread watcher([&] {
        while (!watcherStop && Seconds(start) < kUpgradeGiveUpSeconds &&
               ReadFile(target.log).find("judging the stored reports: done") == std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        done = Seconds(start);
    });
    if (RawExchange(target.port, SignedReport(target, "first")).status != 200) {
        std::fprintf(stderr, "summary_bench: the first report was refused\n");
        watcherStop = true;
        watcher.join();
        return false;
    }
    double answered = Seconds(start);
    // Reports sent while the judging goes on (an older server has judged
    // them all by now).
    std::atomic<bool> stop{false};
    SIngest beside;
    std::thread ingest([&] { beside = Ingest(target, stop); });
    std::this_thread::sleep_for(std::chrono::duration<double>(kIngestSeconds));
    stop = true;
    ingest.join();
    // Older servers judge before they listen, and say nothing of it.
    double judged = listening;
    if (ReadFile(target.log).find("judging the stored reports") != std::string::npos) {
        watcher.join();
        judged = done;
    } else {
        watcherStop = true;
        watcher.join();
    }
    std::printf(
        "%lld reports of the first layout: listening after %.1f s, first report stored "
        "after %.1f s, judging done after %.1f s\n",
        static_cast<long long>(count), listening, answered, judged);
    PrintIngest("in the first seconds after the start", beside);
    target.process.Stop(kCommandTimeoutMs);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int64_t> counts;
    std::string binary = CReferenceServer::BinaryPath();
    bool upgrade = false;
    int64_t machineLists = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--server" && i + 1 < argc) {
            binary = argv[++i];
        } else if (arg == "--machines" && i + 2 < argc) {
            counts.push_back(std::atoll(argv[++i]));
            machineLists = std::atoll(argv[++i]);
        } else if (arg == "--upgrade") {
            upgrade = true;
        } else {
            counts.push_back(std::atoll(argv[i]));
        }
    }
    if (counts.empty()) {
        counts = {10000, 1000000};
    }
    std::string folder = (std::filesystem::temp_directory_path() / "gloamtest-summary-XXXXXX");
    if (!mkdtemp(&folder[0])) {
        return 1;
    }
    std::printf("server: %s\n", binary.c_str());
    int status = 0;
    for (int64_t count : counts) {
        STarget target;
        target.binary = binary;
        target.database = folder + "/summary-" + std::to_string(count) + ".db";
        target.log = folder + "/server-" + std::to_string(count) + ".log";
        const bool measured = machineLists > 0 ? MeasureMachines(target, count, machineLists)
                              : upgrade        ? MeasureUpgrade(target, count)
                                               : MeasurePage(target, count);
        if (!measured) {
            status = 1;
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
