#include "apiserver/http/worker_pool.h"

CWorkerPool::CWorkerPool(size_t threadCount, size_t maxQueued) : maxQueued(maxQueued) {
    for (size_t i = 0; i < threadCount; ++i) {
        threads.emplace_back([this] { Work(); });
    }
}

CWorkerPool::~CWorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        queue.clear();
    }
    taskReady.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

bool CWorkerPool::TrySubmit(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping || queue.size() >= maxQueued) {
            return false;
        }
        queue.push_back(std::move(task));
    }
    taskReady.notify_one();
    return true;
}

void CWorkerPool::Work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex);
            taskReady.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) {
                return;
            }
            task = std::move(queue.front());
            queue.pop_front();
        }
        task();
    }
}
