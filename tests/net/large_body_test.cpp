// Large bodies: memory stays bounded by a read whatever the chunking, pieces
// are handed out as they arrive, and counts go past 2 GiB without wrapping.
// Its own program, because it counts every heap allocation of the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "net/http_request.h"
#include "platform/socket.h"
#include "platform/testing/loopback_server.h"
#include "tests/net/capture.h"

namespace {

// Sums the sizes callers asked for, header excluded, over blocks not yet freed. It is atomic
// because the server thread allocates and frees alongside the test thread.
std::atomic<int64_t> liveBytes{0};
// Highest value liveBytes has reached since a test last reset it to its own baseline.
std::atomic<int64_t> peakBytes{0};

// Room in front of each block for its size, kept at max_align_t alignment.
constexpr size_t kHeader = alignof(std::max_align_t);

// Stores the requested size in front of the block so that CountedFree can subtract the same
// amount. With a 16-byte header, a request for 100 bytes takes 116 from malloc, adds 100 to the
// count and returns the address 16 bytes in.
void* CountedAllocate(size_t size) {
    char* block = static_cast<char*>(std::malloc(size + kHeader));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *reinterpret_cast<size_t*>(block) = size;
    const int64_t live = liveBytes += static_cast<int64_t>(size);
    int64_t peak = peakBytes.load();
    // A failed exchange reloads `peak`, so the loop ends once this total is stored or another
    // thread has stored one at least as high.
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return block + kHeader;
}

void CountedFree(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    // Only pointers from CountedAllocate may arrive here; the step back relies on its header.
    char* block = static_cast<char*>(pointer) - kHeader;
    liveBytes -= static_cast<int64_t>(*reinterpret_cast<size_t*>(block));
    std::free(block);
}

}  // namespace

// Replacement operators must stand at global scope, hence the break in the unnamed namespace. New
// and delete are replaced together, since a block without the header would be misread on release.
void* operator new(size_t size) {
    return CountedAllocate(size);
}
void* operator new[](size_t size) {
    return CountedAllocate(size);
}
void operator delete(void* pointer) noexcept {
    CountedFree(pointer);
}
void operator delete[](void* pointer) noexcept {
    CountedFree(pointer);
}
// The size argument is ignored because the header already holds it.
void operator delete(void* pointer, size_t) noexcept {
    CountedFree(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    CountedFree(pointer);
}

namespace {

// Counts what it is given and keeps nothing.
class CCountingBuffer : public std::streambuf {
  public:
    int64_t count = 0;

  protected:
    // Returning the full `n` reports a complete write; a smaller result would set badbit on the
    // ostream.
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += n;
        return n;
    }
    // No put area is ever set, so single characters land here one at a time.
    int_type overflow(int_type c) override {
        ++count;
        return c;
    }
};

// Answers one request with `head`, then `block` `repeat` times, then closes.
class CBulkServer {
  public:
    CBulkServer(std::string head, const std::string& block, int64_t repeat)
        : head(std::move(head)), block(block), repeat(repeat) {
        // The thread starts last, once `port` and `listener` are set, because Serve uses the
        // listener at once.
        listener = platform::ListenLoopback(0, port);
        thread = std::thread([this] { Serve(); });
    }
    ~CBulkServer() {
        // Joining comes before closing, as Serve may still be using the listener.
        thread.join();
        platform::CloseSocket(listener);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

  private:
    bool SendAll(platform::SocketHandle connection, const std::string& data) {
        size_t sent = 0;
        // A send may take only part of the data, so the loop continues from `sent` until
        // everything is out or a call gives zero or less.
        while (sent < data.size()) {
            const int n = platform::SendBytes(connection, data.data() + sent,
                                              static_cast<int>(data.size() - sent), 10000);
            if (n <= 0) {
                return false;
            }
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    void Serve() {
        if (!platform::WaitReadable(listener, 10000)) {
            return;
        }
        const platform::SocketHandle connection = platform::AcceptConnection(listener);
        char request[4096];
        // The request is small; one read takes it (or enough of it).
        platform::ReceiveBytes(connection, request, sizeof request, 10000);
        bool ok = SendAll(connection, head);
        for (int64_t i = 0; i < repeat && ok; ++i) {
            ok = SendAll(connection, block);
        }
        // Closing is what ends the response: no terminating chunk is ever sent, and a head without
        // a length leaves the close as the body's end.
        platform::CloseSocket(connection);
    }

    std::string head;
    // Held by reference, so the caller's string must outlive the server; the tests declare it
    // first.
    const std::string& block;
    int64_t repeat;
    uint16_t port = 0;
    platform::SocketHandle listener;
    std::thread thread;
};

// One MiB of body as 1016-byte chunks (the last one shorter).
std::string ChunkedMebibyte() {
    std::string block;
    size_t left = 1 << 20;
    static const char kHex[] = "0123456789abcdef";
    while (left > 0) {
        // 1 MiB gives 1032 chunks of 1016 bytes and a last one of 64.
        const size_t size = std::min<size_t>(left, 1016);
        std::string sizeLine;
        // Builds the hex size from its lowest digit: 1016 yields 8, f, 3, each put in front,
        // giving "3f8".
        for (size_t v = size; v > 0; v /= 16) {
            sizeLine.insert(sizeLine.begin(), kHex[v % 16]);
        }
        block += sizeLine + "\r\n" + std::string(size, 'd') + "\r\n";
        left -= size;
    }
    return block;
}

constexpr int64_t kMebibyte = 1 << 20;
// A read, the decoder's size line and the odd string: far below the body.
constexpr int64_t kBoundedBytes = 256 * 1024;

TEST(LargeBodyTest, A100MiBChunkedBodyNeverPilesUp) {
    const std::string block = ChunkedMebibyte();
    const int64_t mebibytes = 100;
    CBulkServer server("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", block, mebibytes);
    CCountingBuffer counter;
    std::ostream sink(&counter);
    CHTTPRequest request(&sink);
    // Taken after the block, server and request exist, so only growth during the transfer is
    // measured.
    const int64_t baseline = liveBytes.load();
    peakBytes = baseline;
    CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
    EXPECT_EQ(counter.count, mebibytes * kMebibyte);
    EXPECT_EQ(request.failure, EHttpFailure::kConnectionLost) << "the server never sent the end";
    EXPECT_LT(peakBytes.load() - baseline, kBoundedBytes);
}

TEST(LargeBodyTest, StreamingHandsPiecesOutAsTheyArrive) {
    const std::string block = ChunkedMebibyte();
    CBulkServer server("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", block, 8);
    CCountingBuffer counter;
    std::ostream sink(&counter);
    CHTTPRequest request(&sink);
    request.pieceSize = 4096;
    const int64_t baseline = liveBytes.load();
    peakBytes = baseline;
    CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
    EXPECT_FALSE(request.finished);
    EXPECT_GT(counter.count, 0) << "the first piece is out before Execute returns";
    // At most one piece may be exceeded by less than one read.
    EXPECT_LT(counter.count, 4096 + kReadSize);
    int64_t pieces = 0;
    CaptureDiagnostics([&] {
        while (request.ReadPiece() > 0) {
            ++pieces;
        }
    });
    EXPECT_EQ(counter.count, 8 * kMebibyte);
    // 8 MiB over 4096 is 2048 pieces; requiring more than half allows for pieces that run larger
    // than asked.
    EXPECT_GT(pieces, 8 * kMebibyte / 4096 / 2);
    EXPECT_LT(peakBytes.load() - baseline, kBoundedBytes);
}

TEST(LargeBodyTest, CountsBodiesPast2GiB) {
    const std::string block(4 * kMebibyte, 'b');
    // 513 blocks make 2,151,677,952 bytes, just above the signed 32-bit limit of 2,147,483,647.
    const int64_t blocks = 513;  // 2 GiB and 4 MiB
    CBulkServer server("HTTP/1.1 200 OK\r\n\r\n", block, blocks);
    CCountingBuffer counter;
    std::ostream sink(&counter);
    CHTTPRequest request(&sink);
    CaptureDiagnostics([&] { request.Execute(server.Url(), ""); });
    // With neither a length nor chunking in the head, the server's close is a normal end, unlike
    // in the chunked test above.
    EXPECT_EQ(request.failure, EHttpFailure::kNone);
    EXPECT_TRUE(request.finished);
    EXPECT_EQ(request.received, blocks * 4 * kMebibyte);
    EXPECT_EQ(counter.count, blocks * 4 * kMebibyte);
}

}  // namespace
