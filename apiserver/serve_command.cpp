#include <signal.h>

#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "apiserver/commands.h"
#include "apiserver/http/http_server.h"
#include "apiserver/report_judging.h"
#include "apiserver/store/api_database.h"
#include "apiserver/store/stored_sign_in_places.h"
#include "apiserver/web/api_service.h"
#include "apiserver/web/studio_service.h"
#include "apiserver/web/utc_time.h"
#include "util/printable_text.h"

namespace {

// Refusal texts longer than this are not repeated in the log.
constexpr size_t kMaxLoggedReason = 80;
// Requests that may wait for a handler thread, per handler thread.
constexpr size_t kQueuedPerWorker = 32;
// Callers that may wait for a password hash turn, per turn.
constexpr int kHashWaitersPerTurn = 4;

// Whole lines, from any thread.
void LogLine(const std::string& line) {
    static std::mutex logMutex;
    std::lock_guard<std::mutex> lock(logMutex);
    std::cerr << line << std::endl;
}

// One line per request: method, path (never the query, which carries the
// key and the signature) and status; for refusals the reason we gave.
void LogRequest(const CHttpRequest& request, const CHttpAnswer& answer) {
    std::string line = UtcTime(std::time(nullptr)) + " " + Printable(request.method) + " " +
                       Printable(TargetPath(request.target)) + " " + std::to_string(answer.status);
    if (answer.status >= 400 && !answer.body.empty() && answer.body.size() <= kMaxLoggedReason) {
        line += " (" + Printable(answer.body) + ")";
    }
    LogLine(line);
}

// The stop's beginning and end, timed as the requests are.
void LogNotice(const std::string& notice) {
    LogLine(UtcTime(std::time(nullptr)) + " " + notice);
}

bool UnderApi(const std::string& target) {
    return target.compare(0, std::string(kApiBasePath).size(), kApiBasePath) == 0;
}

}  // namespace

int RunServe(const CServerOptions& options) {
    CApiDatabase db;
    if (!db.Open(options.database)) {
        std::cerr << "gloamtest-apiserver: " << db.LastError() << "\n";
        return kExitFailure;
    }
    CStoredSignInPlaces places(db);
    if (!places.Load()) {
        std::cerr << "gloamtest-apiserver: " << db.LastError() << "\n";
        return kExitFailure;
    }
    signal(SIGPIPE, SIG_IGN);

    int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int hashesAtOnce = cores;
    const int hashesWaiting = cores * kHashWaitersPerTurn;
    CPasswordChecks passwords(hashesAtOnce, hashesWaiting, options.hashIterations, places);
    CApiSettings settings;
    settings.windowSeconds = options.windowSeconds;
    settings.clockOffset = options.clockOffset;
    CApiService service(db, passwords, settings);
    CStudioService studio(db, passwords);

    CHttpLimits limits;
    limits.ioThreads = static_cast<size_t>(cores);
    // Every hash turn and waiter may block a handler thread; the rest keep
    // serving signed-in calls meanwhile.
    limits.workers = static_cast<size_t>(hashesAtOnce + hashesWaiting + cores * 2);
    limits.maxQueuedRequests = limits.workers * kQueuedPerWorker;
    limits.stopGrace = std::chrono::seconds(options.stopGraceSeconds);
    limits.keepAliveIdle = std::chrono::seconds(options.keepAliveSeconds);
    limits.maxConnections = static_cast<size_t>(options.maxConnections);
    limits.maxConnectionsPerAddress = static_cast<size_t>(options.maxConnectionsPerAddress);
    auto handler = [&service, &studio](const CHttpRequest& request) {
        if (UnderApi(request.target)) {
            return service.Handle(request);
        }
        if (CStudioService::Serves(TargetPath(request.target))) {
            return studio.Handle(request);
        }
        return TextAnswer(404, "not found");
    };
    CHttpServer server(limits, handler, LogRequest);
    CTrustedProxies proxies;
    for (const std::string& proxy : options.trustedProxies) {
        proxies.Add(proxy);
    }
    server.TrustProxies(proxies);
    std::string error;
    const bool tls = !options.tlsCertificate.empty();
    if (tls && !server.UseTls(options.tlsCertificate, options.tlsKey, error)) {
        std::cerr << "gloamtest-apiserver: cannot serve HTTPS: " << error << "\n";
        return kExitFailure;
    }
    if (!server.Bind(options.host, options.port, error)) {
        std::cerr << "gloamtest-apiserver: cannot listen on " << options.host << " port "
                  << options.port << ": " << error << "\n";
        return kExitFailure;
    }
    // Before the line that says the server is up, so that it is in the log
    // by then.
    if (!proxies.Empty()) {
        LogNotice("client addresses taken from X-Forwarded-For of the trusted proxies " +
                  proxies.Describe());
    }
    std::cout << "listening on " << (tls ? "https" : "http") << "://" << options.host << ":"
              << server.Port() << kApiBasePath << std::endl;
    // Reports of an older layout are judged while the server answers.
    CReportJudging judging(db, static_cast<size_t>(options.judgeBatch), LogNotice);
    judging.Start(options.judgeBatches);
    server.RunUntilStopSignal(LogNotice);
    judging.Stop();
    return 0;
}
