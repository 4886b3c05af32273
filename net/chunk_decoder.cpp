#include "net/chunk_decoder.h"

#include <algorithm>
#include <cstring>

#include "util/hex.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool ParseChunkSize(const char* text, size_t length, int64_t& size) {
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
    const size_t digitsStart = i;
    int64_t value = 0;
    for (; i < length && HexDigitValue(text[i]) >= 0; ++i) {
        if (value > (INT64_MAX >> 4)) {
            return false;
        }
        value = value * 16 + HexDigitValue(text[i]);
    }
    // Without a digit the line is no size at all; reading it as 0 would end
    // the body as if this were the last chunk.
    if (i == digitsStart || (negative && value != 0)) {
        return false;
    }
    size = value;
    return true;
}

void CChunkDecoder::Clear() {
    state = EState::kSizeLine;
    line.clear();
    remaining = 0;
    decodedAny = false;
}

bool CChunkDecoder::AtChunkEnd() const {
    if (!decodedAny) {
        return false;
    }
    return (state == EState::kAfterData && line.empty()) ||
           (state == EState::kSizeLine && line.empty());
}

void CChunkDecoder::EndSizeLine() {
    // `line` holds the size text and its line break.
    int64_t size = 0;
    if (!ParseChunkSize(line.data(), line.size() - 2, size)) {
        state = EState::kMalformed;
    } else if (size == 0) {
        // The last chunk: trailer fields and the final blank line carry
        // nothing the body needs.
        state = EState::kDone;
    } else {
        remaining = static_cast<uint64_t>(size);
        state = EState::kData;
    }
    line.clear();
}

size_t CChunkDecoder::Feed(const char* data, size_t size, std::string& out) {
    size_t at = 0;
    while (at < size) {
        switch (state) {
            case EState::kDone:
                return size;
            case EState::kMalformed:
                return at;
            case EState::kData: {
                const size_t take = static_cast<size_t>(std::min<uint64_t>(remaining, size - at));
                out.append(data + at, take);
                at += take;
                remaining -= take;
                if (remaining == 0) {
                    decodedAny = true;
                    state = EState::kAfterData;
                }
                break;
            }
            case EState::kAfterData:
                // The line break after a chunk's data is skipped; whatever
                // else comes begins the next size line. A lone CR waits for
                // the byte that decides.
                line += data[at++];
                if (line == "\r") {
                    break;
                }
                if (line == "\r\n") {
                    line.clear();
                }
                state = EState::kSizeLine;
                break;
            case EState::kSizeLine: {
                // The size line ends at the first line break that does not
                // start it: one right at its start is the leftover of the
                // previous chunk's data and reads as white space.
                const char* newline =
                    static_cast<const char*>(std::memchr(data + at, '\n', size - at));
                const size_t end = newline == nullptr ? size : newline - data + 1;
                line.append(data + at, end - at);
                at = end;
                if (line.size() > kMaxChunkSizeLine) {
                    state = EState::kMalformed;
                } else if (line.size() >= 3 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
                    EndSizeLine();
                }
                break;
            }
        }
    }
    return state == EState::kMalformed ? at : size;
}
