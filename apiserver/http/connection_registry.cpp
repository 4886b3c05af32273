/*
 * Keeps a mutex-guarded list of connections, a count per client address and a count of entries
 * already told to close, and picks which waiting connection makes room for a newcomer. A session
 * adds itself when it starts, reports its phases through the iterator it got back and removes its
 * entry in its destructor; list iterators stay valid while other entries come and go. That
 * destructor takes the same mutex, so sessions are called and released only after it is let go.
 */
#include "apiserver/http/connection_registry.h"

#include <vector>

CConnectionRegistry::CEntry CConnectionRegistry::Add(std::weak_ptr<CHttpConnection> connection,
                                                     const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex);
    SEntry entry;
    entry.connection = std::move(connection);
    entry.address = address;
    entry.lastActive = Clock::now();
    entry.order = nextOrder++;
    ++perAddress[address];
    return connections.insert(connections.end(), std::move(entry));
}

void CConnectionRegistry::Remove(CEntry entry) {
    std::lock_guard<std::mutex> lock(mutex);
    Uncount(*entry);
    // The list and shedCount shrink together, so their difference in Admit stays right.
    if (entry->shed) {
        --shedCount;
    }
    connections.erase(entry);
}

// The caller holds the mutex. Ending and Remove both come here for one connection; the flag keeps
// the second call from lowering the count again, which would let the address exceed its cap.
void CConnectionRegistry::Uncount(SEntry& entry) {
    if (entry.ending) {
        return;
    }
    entry.ending = true;
    auto count = perAddress.find(entry.address);
    if (count != perAddress.end() && --count->second == 0) {
        perAddress.erase(count);
    }
}

void CConnectionRegistry::AwaitingHead(CEntry entry, bool keptAlive) {
    std::lock_guard<std::mutex> lock(mutex);
    entry->awaitingHead = true;
    entry->keptAlive = keptAlive;
}

void CConnectionRegistry::NotAwaitingHead(CEntry entry) {
    std::lock_guard<std::mutex> lock(mutex);
    entry->awaitingHead = false;
    // Stamped when the request comes, not when its answer has gone: the
    // answers of connections served one after the other may finish on
    // different threads in any order.
    entry->lastActive = Clock::now();
    entry->order = nextOrder++;
    // A head came between Admit's choice and the session's own check, so the connection stays
    // open. The total may then pass the cap by the newcomer already let in.
    if (entry->shed) {
        entry->shed = false;
        --shedCount;
    }
}

void CConnectionRegistry::Ending(CEntry entry) {
    std::lock_guard<std::mutex> lock(mutex);
    entry->awaitingHead = false;
    Uncount(*entry);
}

bool CConnectionRegistry::GoesBefore(const SEntry& a, const SEntry& b) const {
    if (a.keptAlive != b.keptAlive) {
        return a.keptAlive;
    }
    if (a.lastActive != b.lastActive) {
        return a.lastActive < b.lastActive;
    }
    return a.order < b.order;
}

bool CConnectionRegistry::Admit(const std::string& address, size_t maxTotal, size_t maxPerAddress) {
    std::shared_ptr<CHttpConnection> victim;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto count = perAddress.find(address);
        if (count != perAddress.end() && count->second >= maxPerAddress) {
            return false;
        }
        // With maxTotal 512, 512 entries and 2 of them shed, 510 count and the newcomer enters
        // without another being shed.
        if (connections.size() - shedCount < maxTotal) {
            return true;
        }
        SEntry* oldest = nullptr;
        for (SEntry& entry : connections) {
            if (entry.awaitingHead && !entry.shed && !entry.connection.expired() &&
                (!oldest || GoesBefore(entry, *oldest))) {
                oldest = &entry;
            }
        }
        if (!oldest) {
            return false;
        }
        oldest->shed = true;
        ++shedCount;
        // This may be null if the last reference went after the check above; the entry's Remove
        // then takes shedCount back.
        victim = oldest->connection.lock();
    }
    // Outside the lock: dropping the last reference removes the entry.
    if (victim) {
        victim->OnShed();
    }
    return true;
}

void CConnectionRegistry::StopAll() {
    // Each is called, and its reference dropped, outside the lock: dropping
    // the last reference runs the destructor, which removes the entry.
    std::vector<std::shared_ptr<CHttpConnection>> alive;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& entry : connections) {
            if (auto locked = entry.connection.lock()) {
                alive.push_back(std::move(locked));
            }
        }
    }
    for (const auto& connection : alive) {
        connection->OnServerStop();
    }
}
