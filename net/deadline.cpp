/*
 * Turns a time budget into a fixed point on the steady clock, which Passed tests and Clamp
 * converts back into a wait; an unset deadline never passes and leaves limits unchanged.
 */
#include "net/deadline.h"

#include <algorithm>
#include <cstdint>

CDeadline CDeadline::In(int milliseconds) {
    CDeadline deadline;
    if (milliseconds >= 0) {
        deadline.isSet = true;
        deadline.at = Clock::now() + std::chrono::milliseconds(milliseconds);
    }
    return deadline;
}

bool CDeadline::Passed() const {
    return isSet && Clock::now() >= at;
}

int CDeadline::Clamp(int limitMs) const {
    if (!isSet) {
        return limitMs;
    }
    // Rounded up, so a wait never ends just before the deadline and spins.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now()).count();
    const int64_t remaining = std::max<int64_t>(0, left);
    // With 1200 ms left, limits of 5000 and -1 both become 1200, while 300 stays.
    if (limitMs < 0 || remaining < limitMs) {
        return static_cast<int>(std::min<int64_t>(remaining, INT32_MAX));
    }
    return limitMs;
}
