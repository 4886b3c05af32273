/*
 * Lends connections out as leases and takes them back when a lease is destroyed or overwritten.
 * The mutex guards `idle` and `open`, and handedBack wakes a waiter when either makes room. Leases
 * hold a plain pointer to the pool, so it must outlive them.
 */
#include "apiserver/store/pg_pool.h"

CPgPool::CPgPool(std::string uri, size_t size) : uri(std::move(uri)), size(size) {}

CPgPool::CLease::CLease(CLease&& other) noexcept
    : pool(other.pool), connection(std::move(other.connection)) {}

// Hands back its own connection first; the moved-from lease is left empty and returns nothing.
CPgPool::CLease& CPgPool::CLease::operator=(CLease&& other) noexcept {
    if (this != &other) {
        Return();
        pool = other.pool;
        connection = std::move(other.connection);
    }
    return *this;
}

CPgPool::CLease::~CLease() {
    Return();
}

void CPgPool::CLease::Return() {
    if (connection != nullptr) {
        pool->Return(std::move(connection));
    }
}

void CPgPool::Return(std::unique_ptr<CPgConnection> connection) {
    std::lock_guard<std::mutex> lock(mutex);
    if (connection->Usable()) {
        idle.push_back(std::move(connection));
    } else {
        --open;
    }
    // Both branches let one waiter go on: with an idle connection, or with room to open one.
    handedBack.notify_one();
}

CPgPool::CLease CPgPool::Acquire(std::chrono::milliseconds wait, std::string& error) {
    std::unique_lock<std::mutex> lock(mutex);
    const bool available =
        handedBack.wait_for(lock, wait, [this] { return !idle.empty() || open < size; });
    if (!available) {
        error = "all " + std::to_string(size) + " PostgreSQL connections are busy";
        return CLease();
    }
    if (!idle.empty()) {
        std::unique_ptr<CPgConnection> connection = std::move(idle.back());
        idle.pop_back();
        return CLease(this, std::move(connection));
    }
    // Opened outside the lock: a connection attempt may take seconds.
    ++open;
    lock.unlock();
    auto connection = std::make_unique<CPgConnection>();
    if (!connection->Open(uri)) {
        error = connection->LastError();
        lock.lock();
        --open;
        handedBack.notify_one();
        return CLease();
    }
    return CLease(this, std::move(connection));
}
