/*
 * Works through the stored reports in batches, with one loop, Run, behind both ways of use. Finish
 * calls it on the caller's thread without pauses; Start gives it a thread and pauses. Stop sets a
 * flag that the loop looks at in Pause, so a batch under way is completed first.
 */
#include "apiserver/report_judging.h"

#include <utility>

namespace {

std::string Progress(const SJudgingProgress& progress) {
    return std::to_string(progress.total - progress.left) + " of " + std::to_string(progress.total);
}

// How many tenths of the way are done.
int64_t Tenths(const SJudgingProgress& progress) {
    // With 100 of 250 left this is 150 * 10 / 250 = 6. An empty total counts as finished and
    // avoids a division by zero.
    return progress.total > 0 ? (progress.total - progress.left) * 10 / progress.total : 10;
}

}  // namespace

CReportJudging::CReportJudging(CApiDatabase& database, size_t batch, CNotice notice)
    : database(database), batch(batch), notice(std::move(notice)) {}

CReportJudging::~CReportJudging() {
    Stop();
}

bool CReportJudging::Finish() {
    return Run(0, false);
}

void CReportJudging::Start(int64_t maxBatches) {
    // Joins an earlier thread first: assigning to a std::thread that is still joinable ends the
    // program.
    Stop();
    stopping = false;
    thread = std::thread([this, maxBatches] { Run(maxBatches, true); });
}

void CReportJudging::Stop() {
    {
        std::lock_guard<std::mutex> lock(stopMutex);
        // Set under the mutex so that Pause cannot miss the change between testing the flag and
        // going to sleep. The lock is released before the join, since the thread needs it to wake.
        stopping = true;
    }
    stopSignal.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
}

bool CReportJudging::Pause(std::chrono::steady_clock::duration pause) {
    std::unique_lock<std::mutex> lock(stopMutex);
    // wait_for returns the flag's value, so a stop that came during the batch ends the pause at
    // once.
    return !stopSignal.wait_for(lock, pause, [this] { return stopping; });
}

bool CReportJudging::Run(int64_t maxBatches, bool paced) {
    const std::string what = "judging the stored reports: ";
    SJudgingProgress progress;
    if (!database.ReadJudgingProgress(progress)) {
        notice(what + "failed: " + database.LastError());
        return false;
    }
    if (progress.left == 0) {
        return true;
    }
    notice(what + Progress(progress));
    int64_t tenthsShown = Tenths(progress);
    for (int64_t batches = 0; progress.left > 0; ++batches) {
        if (maxBatches > 0 && batches == maxBatches) {
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        if (!database.JudgeStoredBatch(batch, progress)) {
            notice(what + "failed: " + database.LastError());
            return false;
        }
        const int64_t tenths = Tenths(progress);
        // A batch that crosses several tenths gives one notice. The last batch gives none here, as
        // the closing notice reports it.
        if (progress.left > 0 && tenths > tenthsShown) {
            notice(what + Progress(progress));
            tenthsShown = tenths;
        }
        if (paced && progress.left > 0 && !Pause(std::chrono::steady_clock::now() - start)) {
            break;
        }
    }
    if (progress.left > 0) {
        notice(what + "paused at " + Progress(progress) + "; the rest at the next start");
        return true;
    }
    notice(what + "done, " + Progress(progress));
    return true;
}
