// The PostgreSQL connections of one server instance: at most `size` open,
// each used by one request at a time, opened when first needed and again
// after PostgreSQL was gone, so that an instance outlives a restart of the
// database without being restarted itself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "apiserver/store/pg_connection.h"

// Connections one instance holds open at most, unless told otherwise.
constexpr size_t kDefaultPgPoolSize = 8;

class CPgPool {
  public:
    CPgPool(std::string uri, size_t size);
    CPgPool(const CPgPool&) = delete;
    CPgPool& operator=(const CPgPool&) = delete;

    // A connection held until the lease ends; one that no longer works is
    // closed then instead of kept.
    class CLease {
      public:
        CLease() = default;
        CLease(CLease&& other) noexcept;
        CLease& operator=(CLease&& other) noexcept;
        ~CLease();
        explicit operator bool() const { return connection != nullptr; }
        CPgConnection* operator->() const { return connection.get(); }
        CPgConnection& operator*() const { return *connection; }

      private:
        friend class CPgPool;
        CLease(CPgPool* pool, std::unique_ptr<CPgConnection> connection)
            : pool(pool), connection(std::move(connection)) {}
        void Return();
        CPgPool* pool = nullptr;
        std::unique_ptr<CPgConnection> connection;
    };

    // A working connection: a kept one, else a new one while fewer than the
    // size are open. Waits up to `wait` for one to be handed back. Empty,
    // with the reason in `error`, when none comes in time or PostgreSQL
    // cannot be reached; the caller answers that the service is unavailable.
    CLease Acquire(std::chrono::milliseconds wait, std::string& error);

    const std::string& Uri() const { return uri; }
    size_t Size() const { return size; }

  private:
    void Return(std::unique_ptr<CPgConnection> connection);

    const std::string uri;
    const size_t size;
    std::mutex mutex;
    std::condition_variable handedBack;
    std::vector<std::unique_ptr<CPgConnection>> idle;
    // Open connections, idle or leased, and those being opened.
    size_t open = 0;
};
