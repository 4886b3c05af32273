// The open connections of the HTTP server, so that its stop reaches each of
// them, whatever thread serves it.
#pragma once

#include <list>
#include <memory>
#include <mutex>

// What the server's stop asks of an open connection.
class CHttpConnection {
  public:
    virtual ~CHttpConnection() = default;
    // Called on any thread once, when the server stops: a connection with no
    // request in flight closes; one with a request closes after its answer.
    virtual void OnServerStop() = 0;
};

class CConnectionRegistry {
  public:
    using CEntry = std::list<std::weak_ptr<CHttpConnection>>::iterator;

    CEntry Add(std::weak_ptr<CHttpConnection> connection);
    void Remove(CEntry entry);
    // Calls OnServerStop on every connection still alive.
    void StopAll();

  private:
    std::mutex mutex;
    std::list<std::weak_ptr<CHttpConnection>> connections;
};
