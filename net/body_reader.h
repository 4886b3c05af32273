// Takes the bytes that follow a response head and hands out exactly the
// body they frame: never a byte past its end, never chunk framing. Pure: the
// I/O loop feeds it whatever the reads return, however the packets fall.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/chunk_decoder.h"
#include "net/response_head.h"

class CBodyReader {
  public:
    void Start(const CBodyFraming& framing);

    // Appends the body bytes among `data` to `out` (decoded when chunked).
    // Returns how many bytes of `data` the body framing takes; the rest lie
    // beyond the body's end.
    size_t Feed(const char* data, size_t size, std::string& out);
    // The connection has closed: the end of a body read until close.
    void PeerClosed();

    bool Complete() const;
    bool Malformed() const;
    // Bytes a length-framed body still lacks, so that reads never ask for
    // more; -1 for the other framings.
    int64_t Missing() const;

  private:
    CBodyFraming framing;
    int64_t taken = 0;  // body bytes on the wire so far
    bool closed = false;
    CChunkDecoder chunks;
};
