// The incremental chunk decoder, fed a text in pieces the input chooses,
// agrees after every piece with the plain reference decoder on everything
// fed so far; the all-or-nothing DecodeChunks agrees on the whole text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chunk_reference.h"
#include "fuzz_check.h"
#include "net/chunk_decoder.h"
#include "net/http_request.h"

namespace {

// At most 23 sizes are chosen by the input; the last piece takes the rest.
constexpr size_t kMaxPieces = 24;

// kNeedMore is what remains when none of the decoder's three flags is set.
EChunkOutcome OutcomeOf(const CChunkDecoder& decoder) {
    if (decoder.Done()) {
        return EChunkOutcome::kDone;
    }
    if (decoder.Malformed()) {
        return EChunkOutcome::kMalformed;
    }
    return decoder.AtChunkEnd() ? EChunkOutcome::kAtChunkEnd : EChunkOutcome::kNeedMore;
}

void CheckWholeBuffer(const std::string& text) {
    const CChunkReference expected = ReferenceChunkDecode(text);
    std::string buffer = text;
    bool lastChunkSeen = false;
    const bool needsMore = CHTTPRequest::DecodeChunks(buffer, lastChunkSeen);
    // Ending on a chunk boundary is enough, even without the last chunk: "3\r\nabc\r\n" must
    // become "abc", while "3\r\nab" must stay untouched although the reference has already
    // collected "ab".
    const bool decodes =
        expected.outcome == EChunkOutcome::kDone || expected.outcome == EChunkOutcome::kAtChunkEnd;
    // Checked after the call, so malformed text still exercises DecodeChunks for crashes.
    if (expected.outcome == EChunkOutcome::kMalformed) {
        return;  // the all-or-nothing form makes no promise about those
    }
    Require(needsMore == !decodes, "DecodeChunks waits exactly when the text is unfinished");
    Require(lastChunkSeen == (expected.outcome == EChunkOutcome::kDone),
            "DecodeChunks sees the last chunk");
    Require(buffer == (decodes ? expected.data : text), "DecodeChunks delivers all or nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // Sizes are drawn first because the text then consumes everything left.
    std::vector<size_t> pieceSizes;
    const size_t pieces = input.ConsumeIntegralInRange<size_t>(1, kMaxPieces);
    for (size_t i = 0; i + 1 < pieces; ++i) {
        pieceSizes.push_back(input.ConsumeIntegralInRange<size_t>(0, 64));
    }
    const std::string text = input.ConsumeRemainingBytesAsString();
    CheckWholeBuffer(text);

    CChunkDecoder decoder;
    std::string delivered;
    size_t at = 0;
    // One more round than there are sizes. With sizes 2 and 64 and ten bytes of text, the pieces
    // are 2, 8 and 0 long; empty pieces are fed too.
    for (size_t i = 0; i <= pieceSizes.size(); ++i) {
        const size_t length =
            i < pieceSizes.size() ? std::min(pieceSizes[i], text.size() - at) : text.size() - at;
        const size_t used = decoder.Feed(text.data() + at, length, delivered);
        at += length;
        // The reference keeps no state, so it decodes the whole prefix afresh each round.
        const CChunkReference expected = ReferenceChunkDecode(text.substr(0, at));
        Require(OutcomeOf(decoder) == expected.outcome, "the decoder's state is the reference's");
        Require(delivered == expected.data, "the decoder delivers the reference's bytes");
        if (expected.outcome == EChunkOutcome::kMalformed) {
            Require(used <= length, "a malformed piece is not taken past its size");
            return 0;
        }
        // This covers kDone as well: bytes behind the last chunk's size line in the same piece
        // must be reported as taken.
        Require(used == length, "a well-formed piece is taken whole");
        if (expected.outcome == EChunkOutcome::kDone) {
            return 0;
        }
    }
    return 0;
}
