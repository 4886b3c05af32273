// The server side of the socket binding, for the tests' local servers on
// 127.0.0.1: listening, accepting, a port that refuses, and the socket
// options and waits such a server needs. Linked by tests only, so none of it
// is in the programs (a ctest looks for it in their symbols).
#pragma once

#include <cstdint>

#include "platform/socket.h"

namespace platform {

// How many connections a listener queues by default before it accepts one.
constexpr int kDefaultBacklog = 128;

// A listening TCP socket on 127.0.0.1. Port 0 lets the system pick one;
// `boundPort` receives the port in use. A full `backlog` of connections that
// are never accepted makes further connection attempts wait, which tests use
// for a server that never answers.
SocketHandle ListenLoopback(uint16_t port, uint16_t& boundPort, int backlog = kDefaultBacklog);
// A socket bound to a free loopback port that never listens: while it is
// open no other socket takes the port, and every connection to the port is
// refused. `boundPort` receives the port; kInvalidSocket on failure.
SocketHandle BindLoopback(uint16_t& boundPort);
// Waits for a connection; kInvalidSocket on failure.
SocketHandle AcceptConnection(SocketHandle listener);
// Sends each write as its own segment instead of coalescing small writes.
bool SetNoDelay(SocketHandle handle);
// Waits until the socket has something to read (data, a close or a new
// connection); false when `milliseconds` passed first.
bool WaitReadable(SocketHandle handle, int milliseconds);
// Closes abortively (a reset): the peer's next receive fails instead of
// reading an orderly end.
void ResetConnection(SocketHandle handle);

}  // namespace platform
