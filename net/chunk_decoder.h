// Incremental decoding of the chunked transfer coding. Delivery is all or
// nothing: decoded bytes are handed out only when everything fed since the
// last delivery decodes completely; otherwise the text waits for more data.
// Parsing resumes where it stopped, so a body arriving in many small pieces
// is scanned once, and zero bytes are data like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CChunkDecoder {
  public:
    // Appends a piece of chunked text and decodes as far as it goes.
    // Returns true when more data is needed; nothing is delivered then.
    // Returns false when all text held decodes: `out` receives the decoded
    // bytes (possibly none) and the decoder starts empty again. The
    // zero-size chunk sets `lastChunkSeen`; whatever follows it is dropped.
    bool Feed(const char* data, size_t size, std::string& out, bool& lastChunkSeen);

    // The raw text fed since the last delivery.
    const std::string& PendingText() const { return text; }
    bool HasPending() const { return !text.empty(); }
    void Clear();

  private:
    void Deliver(std::string& out);
    static size_t FindSizeLineEnd(const std::string& text, size_t unitStart, size_t searchFrom);

    std::string text;        // raw text since the last delivery
    size_t decodedSize = 0;  // data bytes of the complete chunks in `text`
    size_t unitStart = 0;    // where the next size line begins
    size_t searchFrom = 0;   // no line break starts between unitStart and here
    bool haveSize = false;   // the size line at unitStart has been read
    // unitStart is right after a chunk's data, where the line break that
    // ends the data is skipped once both of its bytes are held.
    bool afterData = false;
    int64_t chunkSize = 0;    // its value, once read
    size_t dataStart = 0;     // first data byte of that chunk
    bool decodedAny = false;  // at least one chunk of `text` is complete
};

// Reads a chunk size the way strtol with base 16 reads it: leading white
// space, an optional sign, an optional 0x prefix, hexadecimal digits up to
// the first other byte, saturating at the signed 32-bit limits. Text without
// digits reads as 0.
int32_t ParseChunkSize(const char* text, size_t length);
