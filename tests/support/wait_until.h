// Waiting on a condition with a bound instead of sleeping a fixed time: the
// wait ends as soon as the condition holds, and the bound is generous, since
// it only stops a hang.
#pragma once

#include <chrono>
#include <thread>

// Polls `condition` until it holds or `timeoutMs` have passed; whether it
// held.
template <class TCondition>
bool WaitUntil(TCondition condition, int timeoutMs) {
    constexpr std::chrono::milliseconds kPollStep(20);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}
