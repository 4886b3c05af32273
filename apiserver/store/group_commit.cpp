/*
 * Lets one waiting thread commit for several callers. Store queues a pointer to a waiter on the
 * caller's own stack; whoever finds `committing` false takes a batch off the front, commits it
 * unlocked and marks its waiters done. The queue, `committing` and `done` change only under the
 * mutex.
 */
#include "apiserver/store/group_commit.h"

#include <iterator>
#include <utility>

void CGroupCommit::CommitBatch(const std::vector<SWaiter*>& batch, const CCommit& commit) {
    if (batch.size() == 1) {
        batch[0]->stored = commit(*batch[0]->reports);
        return;
    }
    // The reports are moved in and back out: a document is most of a
    // report's bytes.
    std::vector<CNewReport> all;
    for (SWaiter* waiter : batch) {
        std::move(waiter->reports->begin(), waiter->reports->end(), std::back_inserter(all));
    }
    const bool stored = commit(all);
    size_t at = 0;
    // Moving back in the same order, even after a failure, returns what the commit wrote into the
    // reports and refills the vectors for the retry below.
    for (SWaiter* waiter : batch) {
        for (CNewReport& report : *waiter->reports) {
            report = std::move(all[at++]);
        }
    }
    for (SWaiter* waiter : batch) {
        waiter->stored = stored || commit(*waiter->reports);
    }
}

bool CGroupCommit::Store(std::vector<CNewReport>& reports, const CCommit& commit) {
    SWaiter me;
    me.reports = &reports;
    std::unique_lock<std::mutex> lock(mutex);
    queued.push_back(&me);
    while (!me.done) {
        if (committing) {
            finished.wait(lock);
            continue;
        }
        // This caller commits for those queued first, itself among them
        // unless the queue is longer than a transaction holds.
        committing = true;
        std::vector<SWaiter*> batch;
        size_t count = 0;
        auto next = queued.begin();
        // Callers are never split: with a limit of 64, waiters of 40, 40 and 1 reports give a
        // batch of 80 and leave the third queued.
        for (; next != queued.end() && (batch.empty() || count < maxReports); ++next) {
            batch.push_back(*next);
            count += (*next)->reports->size();
        }
        queued.erase(queued.begin(), next);
        lock.unlock();
        CommitBatch(batch, commit);
        lock.lock();
        for (SWaiter* waiter : batch) {
            waiter->done = true;
        }
        committing = false;
        finished.notify_all();
    }
    return me.stored;
}

size_t CGroupCommit::Queued() {
    std::lock_guard<std::mutex> lock(mutex);
    return queued.size();
}
