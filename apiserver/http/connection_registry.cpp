#include "apiserver/http/connection_registry.h"

#include <vector>

CConnectionRegistry::CEntry CConnectionRegistry::Add(std::weak_ptr<CHttpConnection> connection) {
    std::lock_guard<std::mutex> lock(mutex);
    return connections.insert(connections.end(), std::move(connection));
}

void CConnectionRegistry::Remove(CEntry entry) {
    std::lock_guard<std::mutex> lock(mutex);
    connections.erase(entry);
}

void CConnectionRegistry::StopAll() {
    // Each is called, and its reference dropped, outside the lock: dropping
    // the last reference runs the destructor, which removes the entry.
    std::vector<std::shared_ptr<CHttpConnection>> alive;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& connection : connections) {
            if (auto locked = connection.lock()) {
                alive.push_back(std::move(locked));
            }
        }
    }
    for (const auto& connection : alive) {
        connection->OnServerStop();
    }
}
