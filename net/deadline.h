// The end of an exchange as a whole. Each wait of an exchange is bounded by
// its own limit (connect, idle) and by the time left until the deadline, so
// a peer that trickles bytes cannot stretch the exchange without end.
#pragma once

#include <chrono>

class CDeadline {
  public:
    using Clock = std::chrono::steady_clock;

    // No deadline: only the waits' own limits apply.
    CDeadline() = default;
    // `milliseconds` from now; a negative count (no limit) gives none.
    static CDeadline In(int milliseconds);

    bool IsSet() const { return isSet; }
    bool Passed() const;
    // `limitMs` (negative: no limit) shortened to the time left, never below
    // 0; a wait whose limit it changed and that times out is out of time.
    int Clamp(int limitMs) const;

  private:
    bool isSet = false;
    Clock::time_point at;
};
