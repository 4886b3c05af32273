// Sign-ins of many clients against the real server's throttle, sent
// straight to it or through a front: which clients it counts apart and
// which as one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/apiserver/raw_http.h"
#include "tests/support/reference_server.h"

// Who sends a sign-in: the loopback address it connects from, and the
// X-Forwarded-For fields of the request, in order.
struct SSender {
    std::string source = "127.0.0.1";
    std::vector<std::string> forwardedFor;
};
// The sender of a client's i-th attempt, or of client i's attempts.
using SenderOf = std::function<SSender(int i)>;

class CSignInProbe {
  public:
    // The pair's free failures are 5 (as the README states them): fewer
    // per client are all checked, and more than one address's (20) go
    // through a front in all.
    static constexpr int kFreeFailuresPerClient = 4;
    static constexpr int kClients = 6;
    // Only bounds a server that never throttles: its waits double from a
    // second, so a throttled key is told to wait long before this.
    static constexpr int kMaxGuesses = 40;

    // Sign-ins to the application of `server`, sent to `port` of 127.0.0.1
    // (the server's own or a front's).
    CSignInProbe(const CReferenceServer& server, int port) : server(server), port(port) {}

    CRawResponse Login(const std::string& user, const std::string& password,
                       const SSender& sender) const;
    // Wrong passwords for `user`, the i-th sent by `senderOf(i)`, until one
    // is refused with 429; false when none is.
    bool Throttled(const std::string& user, const SenderOf& senderOf) const;
    // `kFreeFailuresPerClient` wrong passwords for `user` from each of
    // `kClients` clients, client i sent by `senderOf(i)`: expects each to be
    // checked (401).
    void EachCheckedOnItsOwn(const std::string& user, const SenderOf& senderOf) const;

  private:
    const CReferenceServer& server;
    const int port;
};
