// A fixed set of threads that run submitted tasks in order of arrival, with a
// bounded queue: a task that finds the queue full is refused, not queued.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerPool {
  public:
    CWorkerPool(size_t threads, size_t maxQueued);
    // Lets the running tasks end, drops the queued ones, joins the threads.
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    // False, without running the task, when `maxQueued` tasks already wait.
    bool TrySubmit(std::function<void()> task);

  private:
    void Work();

    const size_t maxQueued;
    std::mutex mutex;
    std::condition_variable taskReady;
    std::deque<std::function<void()>> queue;
    bool stopping = false;
    std::vector<std::thread> threads;
};
