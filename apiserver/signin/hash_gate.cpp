/*
 * Counts running and waiting callers under one mutex; Leave frees a turn and wakes one waiter, so
 * each successful Enter needs exactly one Leave.
 */
#include "apiserver/signin/hash_gate.h"

CHashGate::CHashGate(int running, int waiting) : maxRunning(running), maxWaiting(waiting) {}

bool CHashGate::Enter() {
    std::unique_lock<std::mutex> lock(mutex);
    if (running < maxRunning) {
        ++running;
        return true;
    }
    if (waiting >= maxWaiting) {
        return false;
    }
    ++waiting;
    // The predicate is checked again on waking, as a newcomer may have taken the turn.
    turnFree.wait(lock, [this] { return running < maxRunning; });
    --waiting;
    ++running;
    return true;
}

void CHashGate::Leave() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        --running;
    }
    turnFree.notify_one();
}

int CHashGate::Waiting() {
    std::lock_guard<std::mutex> lock(mutex);
    return waiting;
}
