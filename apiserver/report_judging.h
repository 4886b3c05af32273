// The judging of the reports that an upgraded database kept without
// results: in the background while "serve" answers, or in the foreground
// before an administrator's command runs. A batch at a time, each a short
// transaction, so that reports arriving meanwhile wait for one batch at
// most. In the background each batch is followed by a pause as long as it
// took: the judging takes at most half of the writer's time, and the
// reports that queued up behind a batch are stored in the pause. Progress
// goes to `notice` at the start, at each tenth of the way and at the end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "apiserver/store/api_database.h"

class CReportJudging {
  public:
    using CNotice = std::function<void(const std::string&)>;

    CReportJudging(CApiDatabase& database, size_t batch, CNotice notice);
    // Stops the background judging after its current batch.
    ~CReportJudging();
    CReportJudging(const CReportJudging&) = delete;
    CReportJudging& operator=(const CReportJudging&) = delete;

    // Judges every report left; false (with a notice and the database's
    // LastError) when a batch fails.
    bool Finish();
    // Judges in a thread of its own until none are left, Stop, a failure
    // or, when `maxBatches` is above 0, that many batches; what is left then
    // is judged at the next start.
    void Start(int64_t maxBatches);
    void Stop();

  private:
    bool Run(int64_t maxBatches, bool paced);
    // Waits `pause` or until Stop; false when stopped.
    bool Pause(std::chrono::steady_clock::duration pause);

    CApiDatabase& database;
    const size_t batch;
    CNotice notice;
    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;
    std::thread thread;
};
