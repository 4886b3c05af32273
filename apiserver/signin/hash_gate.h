// Bounds the password hashes that run at once. Each costs a core for a
// noticeable time, so at most as many run as there are cores; a bounded
// number of callers may wait for a turn, and any further caller is turned
// away at once (the server answers 503) rather than queued without end.
#pragma once

#include <condition_variable>
#include <mutex>

class CHashGate {
  public:
    CHashGate(int running, int waiting);

    // Blocks until a turn is free and takes it; false at once, taking
    // nothing, when `waiting` callers already wait.
    bool Enter();
    void Leave();
    // Callers waiting for a turn now.
    int Waiting();

  private:
    const int maxRunning;
    const int maxWaiting;
    int running = 0;
    int waiting = 0;
    std::mutex mutex;
    std::condition_variable turnFree;
};

// Holds one turn of a gate for a scope.
class CHashTurn {
  public:
    explicit CHashTurn(CHashGate& gate) : gate(gate), entered(gate.Enter()) {}
    ~CHashTurn() {
        if (entered) {
            gate.Leave();
        }
    }
    CHashTurn(const CHashTurn&) = delete;
    CHashTurn& operator=(const CHashTurn&) = delete;

    bool Entered() const { return entered; }

  private:
    CHashGate& gate;
    bool entered;
};
