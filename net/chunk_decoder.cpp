#include "net/chunk_decoder.h"

#include <algorithm>
#include <cstring>

#include "net/http_request.h"
#include "util/hex.h"

namespace {

// Position of the first CR LF at or after `from`, or npos.
size_t FindLineBreak(const std::string& text, size_t from) {
    const char* data = text.data();
    const size_t size = text.size();
    while (from + 1 < size) {
        const void* cr = std::memchr(data + from, '\r', size - 1 - from);
        if (cr == nullptr) {
            return std::string::npos;
        }
        from = static_cast<size_t>(static_cast<const char*>(cr) - data);
        if (data[from + 1] == '\n') {
            return from;
        }
        ++from;
    }
    return std::string::npos;
}

bool LineBreakAt(const std::string& text, size_t at) {
    return at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int32_t ParseChunkSize(const char* text, size_t length) {
    size_t i = 0;
    while (i < length && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "0x" counts as a prefix only when a digit follows; otherwise the "0"
    // alone is the number.
    if (i + 2 < length && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigitValue(text[i + 2]) >= 0) {
        i += 2;
    }
    const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : int64_t{INT32_MAX};
    int64_t value = 0;
    for (; i < length && HexDigitValue(text[i]) >= 0; ++i) {
        value = std::min(value * 16 + HexDigitValue(text[i]), limit);
    }
    return static_cast<int32_t>(negative ? -value : value);
}

void CChunkDecoder::Clear() {
    text.clear();
    decodedSize = 0;
    unitStart = 0;
    searchFrom = 0;
    haveSize = false;
    afterData = false;
    chunkSize = 0;
    dataStart = 0;
    decodedAny = false;
}

// The line break ending the size line that starts at `unitStart`, or npos.
// A line break right at the start is the one that ended the previous chunk's
// data, so the next one ends the size line.
size_t CChunkDecoder::FindSizeLineEnd(const std::string& text, size_t unitStart,
                                      size_t searchFrom) {
    size_t lineBreak = FindLineBreak(text, std::max(searchFrom, unitStart));
    if (lineBreak == unitStart) {
        lineBreak = FindLineBreak(text, unitStart + 2);
    }
    return lineBreak;
}

void CChunkDecoder::Deliver(std::string& out) {
    // Everything held is known to decode, and the raw text is not needed
    // any more: move the data of each chunk down over the framing, in
    // place, and hand the buffer itself out.
    size_t written = 0;
    size_t unit = 0;
    while (written < decodedSize) {
        const size_t lineBreak = FindSizeLineEnd(text, unit, 0);
        const size_t size =
            static_cast<size_t>(ParseChunkSize(text.data() + unit, lineBreak - unit));
        std::memmove(&text[written], &text[lineBreak + 2], size);
        written += size;
        unit = lineBreak + 2 + size;
        if (LineBreakAt(text, unit)) {
            unit += 2;
        }
    }
    text.resize(written);
    out.swap(text);
    Clear();
}

bool CChunkDecoder::Feed(const char* data, size_t size, std::string& out, bool& lastChunkSeen) {
    text.append(data, size);
    for (;;) {
        if (!haveSize) {
            // The line break after a chunk's data may come in a later piece
            // than the data; it is decided only once two bytes are there.
            if (afterData && text.size() - unitStart >= 2) {
                if (LineBreakAt(text, unitStart)) {
                    unitStart += 2;
                    searchFrom = unitStart;
                }
                afterData = false;
            }
            if (unitStart == text.size()) {
                // Complete chunks up to the end: deliver. Nothing at all held
                // (an empty buffer) is not a body yet.
                if (!decodedAny) {
                    return true;
                }
                Deliver(out);
                return false;
            }
            const size_t lineBreak = FindSizeLineEnd(text, unitStart, searchFrom);
            if (lineBreak == std::string::npos) {
                // A line break may still start at the last byte.
                searchFrom = std::max(unitStart, text.size() - 1);
                return true;
            }
            chunkSize = ParseChunkSize(text.data() + unitStart, lineBreak - unitStart);
            if (chunkSize == 0) {
                // The last chunk: trailer fields and the final blank line
                // carry nothing the body needs.
                lastChunkSeen = true;
                Deliver(out);
                return false;
            }
            dataStart = lineBreak + 2;
            searchFrom = lineBreak;
            haveSize = true;
        }
        // A negative size can never be satisfied.
        if (chunkSize < 0 || text.size() - dataStart < static_cast<uint64_t>(chunkSize)) {
            return true;
        }
        decodedSize += static_cast<size_t>(chunkSize);
        decodedAny = true;
        unitStart = dataStart + static_cast<size_t>(chunkSize);
        searchFrom = unitStart;
        afterData = true;
        haveSize = false;
    }
}

bool CHTTPRequest::DecodeChunks(std::string& buffer, bool& lastChunkSeen) {
    CChunkDecoder decoder;
    std::string out;
    if (decoder.Feed(buffer.data(), buffer.size(), out, lastChunkSeen)) {
        return true;
    }
    buffer.swap(out);
    return false;
}
