// Incremental decoding of the chunked transfer coding. Data bytes are handed
// out as soon as they arrive, so memory stays bounded by a read whatever the
// chunk sizes; only a size line is held until its line break comes. Zero
// bytes are data like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Longest chunk size line (with any extension) held; longer is malformed.
constexpr size_t kMaxChunkSizeLine = 4096;

class CChunkDecoder {
  public:
    // Decodes a piece of chunked text, appending data bytes to `out`.
    // Returns how many bytes of the piece belong to the body; bytes after
    // the zero-size chunk's line (trailer fields, the blank line) count too
    // but carry nothing, and bytes after malformed text are not looked at.
    size_t Feed(const char* data, size_t size, std::string& out);

    // The zero-size chunk has been read: the body is complete.
    bool Done() const { return state == EState::kDone; }
    bool Malformed() const { return state == EState::kMalformed; }
    // Everything fed so far ends with a complete chunk (at least one).
    bool AtChunkEnd() const;
    void Clear();

  private:
    enum class EState { kSizeLine, kData, kAfterData, kDone, kMalformed };

    void EndSizeLine();

    EState state = EState::kSizeLine;
    std::string line;        // the size line so far
    uint64_t remaining = 0;  // data bytes of the current chunk still to come
    bool decodedAny = false;
};

// Reads a chunk size the way strtol with base 16 reads it: leading white
// space, an optional sign, an optional 0x prefix, hexadecimal digits up to
// the first other byte (an extension after ';' included). False for text
// without a hexadecimal digit, a negative size or one that does not fit in
// int64_t: the decoder then stops at a malformed size line.
bool ParseChunkSize(const char* text, size_t length, int64_t& size);
