#include "app/modal_wait.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <wx/evtloop.h>
#include <wx/utils.h>

namespace {

// How often the GUI thread looks at its pending paint events meanwhile.
constexpr auto kRepaintInterval = std::chrono::milliseconds(20);

}  // namespace

void RunModalWait(const std::function<void()>& work) {
    // No wxWindowDisabler: a disabled window drops the window manager's close
    // request, which the dialog keeps for the end of the run instead.
    wxBusyCursor busy;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread worker([&] {
        work();
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        finished.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    while (!done) {
        lock.unlock();
        // Only UI events (paint, size): input waits until the work is done.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
            loop->YieldFor(wxEVT_CATEGORY_UI);
        }
        lock.lock();
        finished.wait_for(lock, kRepaintInterval, [&] { return done; });
    }
    lock.unlock();
    worker.join();
}
