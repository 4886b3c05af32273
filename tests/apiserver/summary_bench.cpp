// Benchmark (never run by ctest) of the studio page over loopback with many
// stored reports: the database is filled directly with short synthetic
// reports (a million real ~11 KiB ones would take 11 GB), then the real
// server answers GET /studio/ again and again.
//
//   summary_bench [REPORTS...]        default: 10000 1000000
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apiserver/reports/report_results.h"
#include "apiserver/signin/password_hash.h"
#include "apiserver/store/api_database.h"
#include "tests/apiserver/api_request.h"
#include "tests/apiserver/raw_http.h"
#include "tests/support/child_process.h"
#include "tests/support/reference_server.h"
#include "webapi/stats_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCommandTimeoutMs = 60000;
constexpr size_t kBatch = 10000;
constexpr int kRequests = 30;
const char kStudioPassword[] = "bench-studio";

// A few drivers, each under many renderer names, so that the renderer list
// is long as it would be in the field.
const char* const kVersions[] = {"4.6.0 NVIDIA 535.113.01", "4.5 (Core Profile) Mesa 23.1.2",
                                 "3.3.0 - Build 27.20.100.8681", "2.1 Mesa 10.0",
                                 "1.4.0 - Build 4.14.10.4543"};
const char* const kExtensions[] = {
    "GL_ARB_framebuffer_object GL_EXT_texture_array",
    "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_EXT_framebuffer_object",
    "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_framebuffer_object",
    "",
};
constexpr int kRenderers = 500;

bool Fill(CApiDatabase& db, size_t count) {
    std::vector<CNewReport> batch;
    for (size_t n = 0; n < count; ++n) {
        std::string version = kVersions[n % std::size(kVersions)];
        std::string document = "{\"glVersion\":\"" + version + "\",\"glRenderer\":\"Renderer " +
                               std::to_string(n % kRenderers) +
                               "\",\"glVendor\":\"v\",\"glPlatform\":\"GLX\","
                               "\"glExtensions\":\"" +
                               kExtensions[n % std::size(kExtensions)] +
                               "\",\"glPlatformExtensions\":\"\",\"hostName\":\"h\"}";
        std::map<std::string, std::string> members;
        if (!ReadStatsDocument(document, members)) {
            return false;
        }
        CNewReport report;
        report.accountId = 1;
        report.applicationId = 1;
        report.receivedAt = 1700000000 + static_cast<int64_t>(n);
        report.document = document;
        report.results = JudgeReport(members);
        batch.push_back(report);
        if (batch.size() == kBatch || n + 1 == count) {
            if (!db.StoreReports(batch)) {
                std::fprintf(stderr, "summary_bench: %s\n", db.LastError().c_str());
                return false;
            }
            batch.clear();
        }
    }
    return true;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

bool Measure(const std::string& folder, size_t count) {
    std::string path = folder + "/summary-" + std::to_string(count) + ".db";
    std::string binary = CReferenceServer::BinaryPath();
    {
        CApiDatabase db;
        CPasswordHash admin;
        // The production cost: the page's sign-in is part of what is measured.
        if (!db.Create(path) || !db.AddApplication("bench", "K", "S") ||
            !HashPassword("account password", kPasswordIterations, admin) ||
            !db.AddAccount("bench", admin) ||
            !HashPassword(kStudioPassword, kPasswordIterations, admin) ||
            !db.SetAdminPassword(admin)) {
            std::fprintf(stderr, "summary_bench: %s\n", db.LastError().c_str());
            return false;
        }
        Clock::time_point start = Clock::now();
        if (!Fill(db, count)) {
            return false;
        }
        std::chrono::duration<double> took = Clock::now() - start;
        std::printf("%zu reports stored in %.1f s\n", count, took.count());
    }
    CChildProcess server;
    std::string line;
    if (!server.Start({binary, "serve", "--db", path, "--port", "0"}, folder + "/server.log") ||
        !server.ReadLine(line, kCommandTimeoutMs)) {
        return false;
    }
    int port = std::atoi(line.c_str() + line.rfind(':') + 1);
    std::string request = RawRequest("GET", "/studio/", "", BasicAuth("studio", kStudioPassword));
    // The first request pays for the password hash; the studio's browser
    // sends the same credentials again, which the server then knows.
    CRawResponse first = RawExchange(port, request);
    if (first.status != 200) {
        std::fprintf(stderr, "summary_bench: the page answered %d\n", first.status);
        return false;
    }
    std::vector<double> times;
    for (int i = 0; i < kRequests; ++i) {
        Clock::time_point start = Clock::now();
        CRawResponse answer = RawExchange(port, request);
        std::chrono::duration<double, std::milli> took = Clock::now() - start;
        if (answer.status != 200) {
            return false;
        }
        times.push_back(took.count());
    }
    std::printf("%zu reports: studio page %zu bytes, p50 %.1f ms, p99 %.1f ms (%d requests)\n",
                count, first.body.size(), Percentile(times, 0.5), Percentile(times, 0.99),
                kRequests);
    server.Stop(kCommandTimeoutMs);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(static_cast<size_t>(std::atoll(argv[i])));
    }
    if (counts.empty()) {
        counts = {10000, 1000000};
    }
    std::string folder = (std::filesystem::temp_directory_path() / "gloamtest-summary-XXXXXX");
    if (!mkdtemp(&folder[0])) {
        return 1;
    }
    int status = 0;
    for (size_t count : counts) {
        if (!Measure(folder, count)) {
            status = 1;
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
