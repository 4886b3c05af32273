// Reading a response head (status line and header block) from a byte block,
// and deciding from it how the body is framed. Pure functions: no I/O, so
// they are tested with tables of heads and fuzzed directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Largest response header block, blank line included; larger is malformed.
constexpr size_t kMaxHeaderBlock = 64 * 1024;

struct CResponseHead {
    int minorVersion = 1;  // HTTP/1.x
    int32_t status = 0;
    std::string reason;
    // In arrival order: names lower-cased, values without surrounding spaces
    // and tabs, a folded value on one line.
    std::vector<std::pair<std::string, std::string>> fields;
    // Bytes of the head, blank line included; the body starts there.
    size_t size = 0;
};

enum class EHeadParse { kComplete, kIncomplete, kMalformed };

// Reads the head at the start of `data`. kIncomplete while the blank line
// that ends it has not arrived (and the block is still within
// kMaxHeaderBlock); kMalformed for a head that breaks RFC 9112: a status line
// other than "HTTP/1.0" or "HTTP/1.1", a space and exactly three digits (100
// or more); a header line without a colon or with a name that is not a token
// (white space before the colon included); a line starting with white space
// right after the status line; or a block that outgrows kMaxHeaderBlock.
// A later line starting with a space or tab continues the field before it
// (obsolete line folding): each fold, the line break with the white space
// around it, reads as one space. `head` is filled only for kComplete.
EHeadParse ParseResponseHead(const char* data, size_t size, CResponseHead& head);

// How the body after a head ends.
enum class EBodyFraming {
    kNone,        // no body at all
    kLength,      // exactly `length` bytes
    kChunked,     // the chunked transfer coding
    kUntilClose,  // everything until the server closes the connection
    kMalformed,   // the head contradicts itself; no valid response
};

struct CBodyFraming {
    EBodyFraming kind = EBodyFraming::kUntilClose;
    int64_t length = -1;  // for kLength
};

// RFC 9112 section 6.3: a 1xx, 204 or 304 answer and the answer to HEAD have
// no body; a Transfer-Encoding whose last coding is "chunked" (any case)
// wins over Content-Length; any other Transfer-Encoding reads until close;
// Content-Length must be digits, and repeated (in several lines or as a
// list) only with the same value.
CBodyFraming DecideBodyFraming(const CResponseHead& head, bool answersHead);

// The value of the last field with this lower-case name, or null.
const std::string* FindField(const CResponseHead& head, const std::string& name);
