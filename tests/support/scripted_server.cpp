/*
 * Accepts loopback connections on one background thread and answers each on a worker thread with
 * scripted packets. Run accepts and starts the workers; a worker checks the handshake, reads the
 * request if asked to, records it and plays the script. A non-empty responder switches the accept
 * loop from a fixed list of scripts to an open-ended run. The mutex guards the recorded requests
 * and the close results, which callers get as copies. Two atomic flags end the serving: `stop`
 * cuts waits short, while `finishing` lets a responder's server take pending connections first.
 */
#include "tests/support/scripted_server.h"

#include <algorithm>
#include <chrono>

#include "platform/testing/loopback_server.h"
#include "tests/support/served_connection.h"
#include "tests/support/wait_until.h"
#include "util/string_util.h"

namespace {

constexpr int kSliceMs = 20;  // how often waits look at the stop flag
constexpr size_t kMaxRequest = 1 << 20;
constexpr int kReadSize = 16384;
constexpr int kResetPauseMs = 100;

}  // namespace

CScriptedServer::CScriptedServer(std::vector<CScript> scripts, const CServerIdentity& identity)
    : scripts(std::move(scripts)), identity(identity) {
    listener = platform::ListenLoopback(0, port);
    if (listener != platform::kInvalidSocket) {
        thread = std::thread([this] { Run(); });
    }
}

CScriptedServer::CScriptedServer(Responder responder, const CServerIdentity& identity)
    : responder(std::move(responder)), identity(identity) {
    listener = platform::ListenLoopback(0, port);
    if (listener != platform::kInvalidSocket) {
        thread = std::thread([this] { Run(); });
    }
}

// The flag goes up before the join so that waits end early; the listener is closed last, because
// the thread may wait on it until then. Run joins its workers before it returns, so none outlives
// the object.
CScriptedServer::~CScriptedServer() {
    stop = true;
    if (thread.joinable()) {
        thread.join();
    }
    if (listener != platform::kInvalidSocket) {
        platform::CloseSocket(listener);
    }
}

// Servers copy the identity when they are made, so a change here reaches later ones and not those
// already running.
CServerIdentity& CScriptedServer::DefaultIdentity() {
    static CServerIdentity plain;
    return plain;
}

std::string CScriptedServer::Url(const std::string& path) const {
    return std::string(identity.Tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) +
           path;
}

void CScriptedServer::Wait() {
    // The serving thread ends by itself: every wait in it is bounded, and a
    // responder stops once `finishing` is set.
    finishing = true;
    if (thread.joinable()) {
        thread.join();
    }
}

std::vector<CRecordedRequest> CScriptedServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

size_t CScriptedServer::Connections() {
    std::lock_guard<std::mutex> lock(mutex);
    return requests.size();
}

std::vector<bool> CScriptedServer::ClientClosed() {
    std::lock_guard<std::mutex> lock(mutex);
    return clientClosed;
}

bool CScriptedServer::WaitForClosed(size_t count, int timeoutMs) {
    return WaitUntil(
        [&] {
            const std::vector<bool> closed = ClientClosed();
            return static_cast<size_t>(std::count(closed.begin(), closed.end(), true)) >= count;
        },
        timeoutMs);
}

template <class TReadable>
bool CScriptedServer::WaitFor(TReadable readable, int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!stop && std::chrono::steady_clock::now() < deadline) {
        if (readable(kSliceMs)) {
            return true;
        }
    }
    return false;
}

bool CScriptedServer::AcceptNext(platform::SocketHandle& accepted) {
    const auto pending = [this](int milliseconds) {
        return platform::WaitReadable(listener, milliseconds);
    };
    if (responder) {
        // Connections made before Wait() are still served.
        while (!WaitFor(pending, kSliceMs)) {
            // Reached after a slice without a pending connection, so one that is already waiting
            // is accepted before `finishing` can end the loop.
            if (stop || finishing) {
                return false;
            }
        }
    } else if (!WaitFor(pending, kAcceptMs)) {
        return false;
    }
    accepted = platform::AcceptConnection(listener);
    return accepted != platform::kInvalidSocket;
}

void CScriptedServer::Run() {
    // Each connection is served on its own thread, as a real server does: a
    // client may open the next connection (and wait for its TLS handshake)
    // while the server still holds the last one open.
    std::vector<std::thread> workers;
    for (size_t index = 0; responder || index < scripts.size(); ++index) {
        platform::SocketHandle accepted = platform::kInvalidSocket;
        if (!AcceptNext(accepted)) {
            break;
        }
        {
            // The entry exists before its worker starts, which keeps requests[index] valid and in
            // order of acceptance.
            std::lock_guard<std::mutex> lock(mutex);
            requests.emplace_back();
        }
        workers.emplace_back([this, accepted, index] {
            CServedConnection connection(accepted, identity);
            Serve(connection, index);
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

void CScriptedServer::Serve(CServedConnection& connection, size_t index) {
    if (!connection.Established()) {
        return;  // the handshake failed: no request to record
    }
    const bool read = responder || scripts[index].readRequest;
    const CRecordedRequest request = RecordRequest(read ? ReadRequest(connection) : "");
    {
        // Another accept may grow the vector and move its elements, so this write needs the lock.
        std::lock_guard<std::mutex> lock(mutex);
        requests[index] = request;
    }
    // The responder runs without the lock, so calls for different connections can overlap.
    Play(connection, responder ? responder(request, index) : scripts[index]);
}

std::string CScriptedServer::ReadRequest(CServedConnection& connection) {
    const auto readable = [&connection](int milliseconds) {
        return connection.WaitReadable(milliseconds);
    };
    std::string request;
    char buffer[kReadSize];
    while (request.size() < kMaxRequest) {
        const size_t wanted = RequestLength(request);
        // Completeness is checked before waiting; otherwise a finished request could cost the
        // whole hold time. With a head of 80 bytes and a Content-Length of 20, reading ends at 100
        // bytes.
        if ((wanted != std::string::npos && request.size() >= wanted) ||
            !WaitFor(readable, kHoldMs)) {
            break;
        }
        const int count = connection.Receive(buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        request.append(buffer, static_cast<size_t>(count));
    }
    return request;
}

void CScriptedServer::Play(CServedConnection& connection, const CScript& script) {
    for (size_t i = 0; i < script.packets.size() && !stop; ++i) {
        if (i > 0 && script.gapMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(script.gapMs));
        }
        std::string packet = script.packets[i];
        // Replaced in a copy, packet by packet, so a placeholder split across two packets is sent
        // as it stands.
        CStringUtil::ReplaceAll(packet, kPortPlaceholder, std::to_string(port));
        CStringUtil::ReplaceAll(packet, kSchemePlaceholder, identity.Tls() ? "https" : "http");
        if (!connection.Send(packet)) {
            break;
        }
    }
    // A reset can discard bytes the client has not read yet, hence the pause. It takes precedence
    // over closeAfter.
    if (script.resetAfter) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kResetPauseMs));
        connection.Reset();
        return;
    }
    if (script.closeAfter) {
        return;
    }
    // The client's close shows as a readable connection whose receive
    // returns 0; anything else it sends is drained meanwhile.
    const auto readable = [&connection](int milliseconds) {
        return connection.WaitReadable(milliseconds);
    };
    bool closed = false;
    char drain[kReadSize];
    // Each arrival starts the hold time anew, and a failed receive counts as closed as well.
    while (WaitFor(readable, kHoldMs)) {
        if (connection.Receive(drain, sizeof drain) <= 0) {
            closed = true;
            break;
        }
    }
    // Results come in the order the holds end, not that of acceptance, and scripts that close or
    // reset add none.
    std::lock_guard<std::mutex> lock(mutex);
    clientClosed.push_back(closed);
}
