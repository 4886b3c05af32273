#include "tests/glload/glx_test_context.h"

#include <chrono>
#include <thread>

namespace {

// Xvfb resets itself when its last client disconnects and refuses
// connections for a moment meanwhile; tests running side by side meet that.
constexpr int kCreateAttempts = 100;
constexpr std::chrono::milliseconds kRetryPause(20);

}  // namespace

bool CGLXTestContext::Create() {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        context.reset(new CHiddenGLContext);
        if (context->Create()) {
            return true;
        }
        error = context->Error();
        std::this_thread::sleep_for(kRetryPause);
    }
    return false;
}
