// Download time of a 16 MiB body from a loopback server: by content-length,
// chunked in 4 KiB chunks, chunked in 16-byte chunks, and curl for scale.
// Run: build/tests/net/http_bench [repetitions]
// Chunked decoding must stay linear: 16-byte chunks within 3x content-length.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "net/http_request.h"
#include "platform/socket.h"
#include "platform/testing/loopback_server.h"

namespace {

constexpr size_t kBodySize = 16 * 1024 * 1024;
constexpr int kDefaultRepetitions = 5;
constexpr int kAcceptSliceMs = 50;

// Counts what it is given and keeps none of it.
class CCountingBuffer : public std::streambuf {
  public:
    // An ostream can reach the buffer by either override, so both add to this one total, and the
    // caller compares it with kBodySize after the download.
    size_t count = 0;

  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<size_t>(n);
        return n;
    }
    // With no put area set, each single character written lands here. Returning c reports success,
    // since a byte such as 0xff arrives as 255 and not as the end-of-file value.
    int_type overflow(int_type c) override {
        ++count;
        return c;
    }
};

// Encodes body as HTTP chunks: hex size line, data, line end, then the closing zero chunk.
// chunkSize must not be 0, as it is a divisor and the loop step.
std::string Chunked(const std::string& body, size_t chunkSize) {
    char line[32];
    std::string text;
    // Eight bytes of framing per chunk is enough for both sizes used: 4096 needs "1000" plus two
    // line ends, 8 bytes, and 16 needs "10" plus two, 6 bytes. The extra 16 covers the final 5
    // bytes.
    text.reserve(body.size() + body.size() / chunkSize * 8 + 16);
    for (size_t at = 0; at < body.size(); at += chunkSize) {
        // The last chunk may be short: 10 bytes in chunks of 4 come out as 4, 4 and 2.
        const size_t size = std::min(chunkSize, body.size() - at);
        std::snprintf(line, sizeof line, "%zx\r\n", size);
        text += line;
        text.append(body, at, size);
        text += "\r\n";
    }
    return text + "0\r\n\r\n";
}

// Serves one prepared response per path, then closes the connection.
class CBulkServer {
  public:
    // Everything Run reads is set up before the thread starts, because the responses and the
    // listener are shared without a lock.
    CBulkServer() {
        std::string body(kBodySize, '\0');
        for (size_t i = 0; i < body.size(); ++i) {
            // The pattern runs through every byte value, so the data holds CR and LF too: the
            // third byte is 2 * 131 + 7 = 269, which wraps to 13, a CR. A decoder has to go by
            // sizes, not by line ends.
            body[i] = static_cast<char>(i * 131 + 7);
        }
        responses = {
            {"/length",
             "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) + "\r\n\r\n" + body},
            {"/chunked4k",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(body, 4096)},
            {"/chunked16",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(body, 16)},
        };
        listener = platform::ListenLoopback(0, port);
        thread = std::thread([this] { Run(); });
    }
    // Run looks at stop between connections and wakes at least every 50 ms while idle. The
    // listener is closed only after the join, so the thread never polls a closed handle.
    ~CBulkServer() {
        stop = true;
        thread.join();
        platform::CloseSocket(listener);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

  private:
    void Run() {
        while (!stop) {
            if (!platform::WaitReadable(listener, kAcceptSliceMs)) {
                continue;
            }
            const platform::SocketHandle connection = platform::AcceptConnection(listener);
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const int count = platform::ReceiveBytes(connection, buffer, sizeof buffer,
                                                         platform::kNoTimeLimit);
                if (count <= 0) {
                    break;
                }
                request.append(buffer, static_cast<size_t>(count));
            }
            // In "GET /length HTTP/1.1" the path starts at 4 and the next space is at 11, giving 7
            // characters. An empty request yields an empty path, which matches no response.
            const size_t pathStart = request.find(' ') + 1;
            const std::string path =
                request.substr(pathStart, request.find(' ', pathStart) - pathStart);
            for (const auto& response : responses) {
                if (response.first == path) {
                    size_t sent = 0;
                    // A send may take less than it was offered, so the loop continues from what
                    // was accepted. Offering at most 1 MiB keeps the size within int.
                    while (sent < response.second.size()) {
                        const int n =
                            platform::SendBytes(connection, response.second.data() + sent,
                                                static_cast<int>(std::min<size_t>(
                                                    response.second.size() - sent, 1 << 20)),
                                                platform::kNoTimeLimit);
                        if (n <= 0) {
                            break;
                        }
                        sent += static_cast<size_t>(n);
                    }
                }
            }
            platform::CloseSocket(connection);
        }
    }

    std::vector<std::pair<std::string, std::string>> responses;
    platform::SocketHandle listener = platform::kInvalidSocket;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper middle
// value: 1, 2, 3, 4 gives 3. The list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Action>
double Seconds(Action action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number becomes 0 and is raised to 1, so Median has at least one value.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRepetitions;
    // The client's diagnostic lines are not what is measured.
    if (std::freopen("/dev/null", "w", stderr) == nullptr) {
        return 1;
    }
    StartNetworking();
    CBulkServer server;
    bool ok = true;
    std::vector<std::pair<std::string, double>> results;

    // The order matters: the ratio below takes results by index, 0 for /length and 2 for
    // /chunked16.
    for (const char* path : {"/length", "/chunked4k", "/chunked16"}) {
        std::vector<double> times;
        for (int i = 0; i < repetitions; ++i) {
            CCountingBuffer counter;
            std::ostream sink(&counter);
            CHTTPRequest request(&sink);
            times.push_back(Seconds([&] { request.Execute(server.Url(path), ""); }));
            // Checked outside the timed action. A short or failed download would look fast, so it
            // fails the whole run.
            if (counter.count != kBodySize || request.status != 200) {
                std::printf("%s: got %zu bytes, status %d\n", path, counter.count, request.status);
                ok = false;
            }
        }
        results.push_back({path, Median(times)});
    }
    std::vector<double> curlTimes;
    const std::string curl = "curl -s -o /dev/null " + server.Url("/length");
    for (int i = 0; i < repetitions; ++i) {
        curlTimes.push_back(Seconds([&] {
            // The time includes starting a shell and curl, so it is a rough scale. A curl that is
            // missing or fails also fails the benchmark.
            if (std::system(curl.c_str()) != 0) {
                ok = false;
            }
        }));
    }
    results.push_back({"curl /length", Median(curlTimes)});

    std::printf("16 MiB body, median of %d runs\n", repetitions);
    for (const auto& result : results) {
        std::printf("  %-14s %8.1f ms  %8.1f MiB/s\n", result.first.c_str(), result.second * 1e3,
                    16.0 / result.second);
    }
    // With 10 ms for /length and 25 ms for 16-byte chunks the ratio is 2.50 and passes; 31 ms
    // would give 3.10 and exit code 1.
    const double ratio = results[2].second / results[0].second;
    std::printf("  16-byte chunks / content-length: %.2fx (limit 3x)\n", ratio);
    StopNetworking();
    return ok && ratio <= 3.0 ? 0 : 1;
}
