// Reports from many request threads stored in shared transactions. Every
// commit writes each page it changed to the write-ahead log once, and the
// reports of one moment share most of theirs (the running counts, the
// signatures, a machine tested again), so one transaction for the reports
// that queued up while the last one committed writes far fewer pages than
// one each. The first caller to find no commit running commits for everyone
// queued; the others wait for it. Each caller's answer is still given only
// once its reports are committed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "apiserver/store/report_store.h"

class CGroupCommit {
  public:
    // Stores `reports` in one transaction, all or none; false when it failed.
    using CCommit = std::function<bool(std::vector<CNewReport>& reports)>;

    // `maxReports` bounds a shared transaction, and so how long the
    // writer's lock is held at once.
    explicit CGroupCommit(size_t maxReports) : maxReports(maxReports) {}

    // Stores `reports` with those of other callers through `commit`, and
    // sets their ids. When a shared transaction fails, each caller's
    // reports are tried again alone, so that one bad report fails only
    // its own caller.
    bool Store(std::vector<CNewReport>& reports, const CCommit& commit);
    // How many callers wait for a transaction that has not begun.
    size_t Queued();

  private:
    struct SWaiter {
        std::vector<CNewReport>* reports = nullptr;
        bool done = false;
        bool stored = false;
    };

    // Commits `batch`, under no lock of this object.
    void CommitBatch(const std::vector<SWaiter*>& batch, const CCommit& commit);

    const size_t maxReports;
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<SWaiter*> queued;
    bool committing = false;
};
