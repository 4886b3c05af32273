#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "apiserver/api_database.h"
#include "apiserver/api_service.h"
#include "apiserver/commands.h"

namespace {

// Larger bodies are refused with 413: a statistics report with every
// extension name is a few dozen KiB.
constexpr size_t kMaxPayloadBytes = 4 * 1024 * 1024;
// Refusal texts longer than this are not repeated in the log.
constexpr size_t kMaxLoggedReason = 80;
constexpr int kStartPollMs = 10;

std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        out.push_back(c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c));
    }
    return out;
}

// One line per request: method, path (never the query, which carries the
// key and the signature) and status; for refusals the reason we gave.
void LogRequest(const httplib::Request& req, const httplib::Response& res) {
    static std::mutex logMutex;
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%dT%H:%M:%SZ", &parts);
    std::string line = std::string(stamp) + " " + Printable(req.method) + " " +
                       Printable(req.path) + " " + std::to_string(res.status);
    if (res.status >= 400 && !res.body.empty() && res.body.size() <= kMaxLoggedReason) {
        line += " (" + Printable(res.body) + ")";
    }
    std::lock_guard<std::mutex> lock(logMutex);
    std::cerr << line << std::endl;
}

}  // namespace

int RunServe(const CServerOptions& options) {
    CApiDatabase db;
    if (!db.Open(options.database)) {
        std::cerr << "gloamtest-apiserver: " << db.LastError() << "\n";
        return kExitFailure;
    }

    // SIGINT and SIGTERM are taken by one thread with sigwait, which stops
    // the server from outside any signal handler. Blocking them first makes
    // every thread started later (the server's pool) inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    CApiService service(db, options.windowSeconds, options.clockOffset);
    httplib::Server server;
    server.set_payload_max_length(kMaxPayloadBytes);
    server.set_logger(LogRequest);
    // cpp-httplib's default sets SO_REUSEPORT, which would let a second
    // server share a port that is already taken; reusing an address left in
    // TIME_WAIT is all a restart needs.
    server.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    service.Register(server);

    int port = options.port;
    bool bound = port == 0 ? (port = server.bind_to_any_port(options.host)) > 0
                           : server.bind_to_port(options.host, port);
    if (!bound) {
        std::cerr << "gloamtest-apiserver: cannot listen on " << options.host << " port "
                  << options.port << "\n";
        return kExitFailure;
    }
    std::cout << "listening on http://" << options.host << ":" << port << kApiBasePath << std::endl;

    std::atomic<bool> listeningEnded{false};
    std::thread signalWaiter([&server, &stopSignals, &listeningEnded] {
        int received = 0;
        sigwait(&stopSignals, &received);
        // A signal may come before the server has started to listen, when
        // stop() would do nothing: wait for it to run (or to have ended).
        while (!listeningEnded && !server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kStartPollMs));
        }
        server.stop();
    });
    bool ok = server.listen_after_bind();
    listeningEnded = true;
    // When listening ended for another reason, wake the waiter ourselves.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    std::cerr << "gloamtest-apiserver: stopped" << std::endl;
    return ok ? 0 : kExitFailure;
}
