// The open connections of the HTTP server, so that its stop reaches each of
// them, whatever thread serves it, and so that a newcomer can be admitted:
// within the cap per client address, and, when the server is full, in place
// of a connection that has not sent a complete request head.
#pragma once

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// What the server asks of an open connection.
class CHttpConnection {
  public:
    virtual ~CHttpConnection() = default;
    // Called on any thread once, when the server stops: a connection with no
    // request in flight closes; one with a request closes after its answer.
    virtual void OnServerStop() = 0;
    // Called on any thread when the connection is shed for a newcomer: it
    // closes unless a request head has come meanwhile.
    virtual void OnShed() = 0;
};

class CConnectionRegistry {
  private:
    struct SEntry;

  public:
    using CEntry = std::list<SEntry>::iterator;

    // A new connection, waiting for its first request head.
    CEntry Add(std::weak_ptr<CHttpConnection> connection, const std::string& address);
    void Remove(CEntry entry);
    // The connection waits for a request head from now on; `keptAlive` when
    // it has answered one before (idle keep-alive connections are shed
    // first).
    void AwaitingHead(CEntry entry, bool keptAlive);
    // The connection has a complete request head: it is not shed. One
    // already chosen for shedding counts as open again.
    void NotAwaitingHead(CEntry entry);
    // The connection has sent its last answer, or failed, and is closing:
    // it is not shed, and no longer counts against its address (its client
    // may be back at once, having seen the end).
    void Ending(CEntry entry);
    // Whether a connection from `address` may be accepted: false when that
    // address has `maxPerAddress` open, or when `maxTotal` are open and none
    // waits for a request head. When full, the one to go (idle keep-alive
    // ones first, the one whose last request came first; then those with no
    // request yet, the oldest first) is told to close and no longer counts.
    bool Admit(const std::string& address, size_t maxTotal, size_t maxPerAddress);
    // Calls OnServerStop on every connection still alive.
    void StopAll();

  private:
    using Clock = std::chrono::steady_clock;
    struct SEntry {
        std::weak_ptr<CHttpConnection> connection;
        std::string address;
        bool awaitingHead = true;
        bool keptAlive = false;
        bool shed = false;
        bool ending = false;
        // When it opened or its last request head came; ties broken by
        // order.
        Clock::time_point lastActive;
        uint64_t order = 0;
    };
    bool GoesBefore(const SEntry& a, const SEntry& b) const;
    // Takes a closing connection off its address's count, once.
    void Uncount(SEntry& entry);

    std::mutex mutex;
    std::list<SEntry> connections;
    std::map<std::string, size_t> perAddress;
    size_t shedCount = 0;
    uint64_t nextOrder = 0;
};
