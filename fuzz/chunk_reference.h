// A plain decoder of the chunked transfer coding over a whole text, written
// apart from CChunkDecoder (and reading sizes with strtoll) so the fuzz
// targets can hold the incremental decoder against it.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/chunk_decoder.h"

enum class EChunkOutcome { kNeedMore, kAtChunkEnd, kDone, kMalformed };

struct CChunkReference {
    EChunkOutcome outcome = EChunkOutcome::kNeedMore;
    std::string data;
};

// A size line's text read as strtoll reads base 16 (it stops at a zero
// byte as at any other non-digit); false when strtoll converts nothing (no
// hex digit) and for a negative or too large size.
inline bool ReferenceChunkSize(const std::string& text, int64_t& size) {
    const std::string untilZero = text.substr(0, text.find('\0'));
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(untilZero.c_str(), &end, 16);
    if (end == untilZero.c_str() || errno == ERANGE || value < 0) {
        return false;
    }
    size = value;
    return true;
}

// Decodes `text` chunk by chunk from the start. A size line ends at the
// first CR LF that does not start it (one at its start is the previous
// chunk's line break, read as white space); the CR LF after a chunk's data
// is skipped when present.
inline CChunkReference ReferenceChunkDecode(const std::string& text) {
    CChunkReference result;
    size_t at = 0;
    for (bool first = true;; first = false) {
        if (!first) {
            if (text.compare(at, 2, "\r\n") == 0) {
                at += 2;
            } else if (at + 1 == text.size() && text[at] == '\r') {
                result.outcome = EChunkOutcome::kNeedMore;  // the next byte decides
                return result;
            }
            if (at == text.size()) {
                result.outcome = EChunkOutcome::kAtChunkEnd;
                return result;
            }
        }
        size_t lineBreak = text.find("\r\n", at);
        if (lineBreak == at) {
            lineBreak = text.find("\r\n", at + 2);
        }
        const size_t lineEnd = lineBreak == std::string::npos ? text.size() : lineBreak + 2;
        if (lineEnd - at > kMaxChunkSizeLine) {
            result.outcome = EChunkOutcome::kMalformed;
            return result;
        }
        if (lineBreak == std::string::npos) {
            result.outcome = EChunkOutcome::kNeedMore;
            return result;
        }
        int64_t size = 0;
        if (!ReferenceChunkSize(text.substr(at, lineBreak - at), size)) {
            result.outcome = EChunkOutcome::kMalformed;
            return result;
        }
        if (size == 0) {
            result.outcome = EChunkOutcome::kDone;
            return result;
        }
        at = lineEnd;
        if (text.size() - at < static_cast<uint64_t>(size)) {
            result.data.append(text, at, std::string::npos);
            result.outcome = EChunkOutcome::kNeedMore;
            return result;
        }
        result.data.append(text, at, static_cast<size_t>(size));
        at += static_cast<size_t>(size);
    }
}
