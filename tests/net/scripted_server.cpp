/*
 * Plays canned answers to successive loopback connections on a thread of its own and records what
 * the clients sent. For each script Run accepts one connection, reads and records the request,
 * writes the packets, and then resets, closes or holds the connection. The mutex guards the
 * recorded results, which the test thread reads as copies. Waits for a connection or for client
 * bytes go through WaitFor in short slices, so the destructor's stop flag ends them early.
 */
#include "tests/net/scripted_server.h"

#include <chrono>
#include <cstdlib>

#include "util/string_util.h"

namespace {

constexpr int kSliceMs = 20;  // how often waits look at the stop flag
constexpr size_t kMaxRequest = 1 << 20;
constexpr int kResetPauseMs = 100;

// Writes the whole packet; a client that stopped reading ends it early.
void SendAll(platform::SocketHandle connection, const std::string& packet) {
    size_t sent = 0;
    while (sent < packet.size()) {
        const int count = platform::SendBytes(connection, packet.data() + sent,
                                              static_cast<int>(packet.size() - sent), 5000);
        // Zero has to end the loop as well as an error: sent would not grow, and the loop would
        // not finish.
        if (count <= 0) {
            return;
        }
        sent += static_cast<size_t>(count);
    }
}

size_t RequestContentLength(const std::string& head) {
    const std::string lower = CStringUtil::ToLower(head);
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) {
        return 0;
    }
    // 17 is the length of "\r\ncontent-length:". Searching with the line break keeps a name such
    // as X-Content-Length from matching. strtoul skips the space after the colon and gives 0 if no
    // number follows.
    return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

}  // namespace

// "abcdef" with cuts {2, 4} gives "ab", "cd" and "ef". A cut beyond the end of the text makes the
// next substr throw.
std::vector<std::string> SplitAt(const std::string& text, const std::vector<size_t>& cuts) {
    std::vector<std::string> packets;
    size_t start = 0;
    for (size_t cut : cuts) {
        packets.push_back(text.substr(start, cut - start));
        start = cut;
    }
    packets.push_back(text.substr(start));
    return packets;
}

std::vector<std::string> EveryByte(const std::string& text) {
    std::vector<std::string> packets;
    for (char c : text) {
        packets.push_back(std::string(1, c));
    }
    return packets;
}

uint16_t ClosedPort() {
    uint16_t port = 0;
    platform::CloseSocket(platform::ListenLoopback(0, port));
    return port;
}

CScriptedServer::CScriptedServer(std::vector<CScript> scripts) : scripts(std::move(scripts)) {
    // Listening starts before the thread and before the constructor returns, so Url already has
    // the real port and a client may connect at once.
    listener = platform::ListenLoopback(0, port);
    thread = std::thread([this] { Run(); });
}

CScriptedServer::~CScriptedServer() {
    stop = true;
    if (thread.joinable()) {
        // The thread still uses the listener, so it must have ended before the socket is closed.
        thread.join();
    }
    platform::CloseSocket(listener);
}

std::string CScriptedServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

void CScriptedServer::Wait() {
    // The serving thread ends by itself: every wait in it is bounded.
    if (thread.joinable()) {
        thread.join();
    }
}

std::vector<std::string> CScriptedServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

size_t CScriptedServer::Connections() {
    std::lock_guard<std::mutex> lock(mutex);
    return connections;
}

std::vector<bool> CScriptedServer::ClientClosed() {
    std::lock_guard<std::mutex> lock(mutex);
    return clientClosed;
}

bool CScriptedServer::WaitFor(platform::SocketHandle handle, int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!stop && std::chrono::steady_clock::now() < deadline) {
        if (platform::WaitReadable(handle, kSliceMs)) {
            return true;
        }
    }
    return false;
}

std::string CScriptedServer::ReadRequest(platform::SocketHandle connection) {
    std::string request;
    char buffer[4096];
    size_t wanted = std::string::npos;
    while (request.size() < wanted && request.size() < kMaxRequest) {
        if (!WaitFor(connection, kHoldMs)) {
            break;
        }
        const int count =
            platform::ReceiveBytes(connection, buffer, sizeof buffer, platform::kNoTimeLimit);
        if (count <= 0) {
            break;
        }
        request.append(buffer, static_cast<size_t>(count));
        const size_t headEnd = request.find("\r\n\r\n");
        if (wanted == std::string::npos && headEnd != std::string::npos) {
            // With the head ending at 40 and a Content-Length of 3, the request is complete at 47
            // bytes. Until the blank line is seen, wanted stays npos and reading goes on.
            wanted = headEnd + 4 + RequestContentLength(request.substr(0, headEnd));
        }
    }
    return request;
}

void CScriptedServer::Run() {
    for (const CScript& script : scripts) {
        if (!WaitFor(listener, kAcceptMs)) {
            // One missing connection gives up all the remaining scripts, so a test waits out the
            // accept limit once, not once per script.
            return;
        }
        const platform::SocketHandle connection = platform::AcceptConnection(listener);
        if (connection == platform::kInvalidSocket) {
            return;
        }
        platform::SetNoDelay(connection);
        const std::string request = script.readRequest ? ReadRequest(connection) : "";
        {
            // Recorded before the answer goes out, so a client that has its response can rely on
            // the counts.
            std::lock_guard<std::mutex> lock(mutex);
            ++connections;
            requests.push_back(request);
        }
        for (size_t i = 0; i < script.packets.size() && !stop; ++i) {
            if (i > 0 && script.gapMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(script.gapMs));
            }
            std::string packet = script.packets[i];
            CStringUtil::ReplaceAll(packet, kPortPlaceholder, std::to_string(port));
            SendAll(connection, packet);
        }
        if (script.resetAfter) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kResetPauseMs));
            platform::ResetConnection(connection);
            // A reset connection adds no entry to clientClosed, so its indexes follow the held
            // connections, not the scripts.
            continue;
        }
        if (!script.closeAfter) {
            // The client's close shows as a readable socket whose receive
            // returns 0; anything else it sends is drained meanwhile.
            bool closed = false;
            char drain[4096];
            while (WaitFor(connection, kHoldMs)) {
                if (platform::ReceiveBytes(connection, drain, sizeof drain,
                                           platform::kNoTimeLimit) <= 0) {
                    closed = true;
                    break;
                }
            }
            std::lock_guard<std::mutex> lock(mutex);
            clientClosed.push_back(closed);
        }
        platform::CloseSocket(connection);
    }
}
