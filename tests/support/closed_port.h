// A loopback port where nothing listens: bound for the object's lifetime, so
// no one else takes it, but never listening, so every connection to it is
// refused at once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/socket.h"

class CClosedPort {
  public:
    CClosedPort();
    ~CClosedPort();
    CClosedPort(const CClosedPort&) = delete;
    CClosedPort& operator=(const CClosedPort&) = delete;

    // The port number; 0 when no port could be bound.
    uint16_t Port() const { return port; }
    // "http://127.0.0.1:PORT" and `path`.
    std::string Url(const std::string& path = "/") const;

  private:
    platform::SocketHandle handle = platform::kInvalidSocket;
    uint16_t port = 0;
};
