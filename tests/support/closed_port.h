// A loopback port where nothing listens: bound for the object's lifetime, so
// no one else takes it, but never listening, so every connection to it is
// refused at once.
#pragma once

#include <cstdint>

class CClosedPort {
  public:
    CClosedPort();
    ~CClosedPort();
    CClosedPort(const CClosedPort&) = delete;
    CClosedPort& operator=(const CClosedPort&) = delete;

    // The port number; 0 when no port could be bound.
    uint16_t Port() const { return port; }

  private:
    int fd = -1;
    uint16_t port = 0;
};
