// A body that is written while it is made: the session asks its producer
// for the next piece on a worker thread, writes it as one chunk of a
// chunked answer once the socket has taken the last, and asks again, so an
// answer of any size holds one piece at a time. A client that goes away
// ends the writes, and the producer is asked nothing more.
#pragma once

#include <string>

enum class EBodyPiece {
    kMore,    // `piece` holds the next part of the body
    kEnd,     // the body is complete
    kFailed,  // the rest cannot be made: the connection closes without the
              // last chunk, so the client knows the body is cut short
};

class CBodyProducer {
  public:
    virtual ~CBodyProducer() = default;
    // The next part of the body into `piece` (replaced; its buffer is the
    // last call's, kept for its capacity). Called on a worker
    // thread, one call at a time, never again after kEnd or kFailed.
    virtual EBodyPiece Next(std::string& piece) = 0;
};
