// The incremental chunk decoder, fed a text in pieces the input chooses,
// agrees after every piece with the plain reference decoder on everything
// fed so far.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chunk_reference.h"
#include "fuzz_check.h"
#include "net/chunk_decoder.h"

namespace {

constexpr size_t kMaxPieces = 24;

// The order of the questions matters: a finished or malformed decoder is reported as such before
// AtChunkEnd is asked, and what is left counts as needing more.
EChunkOutcome OutcomeOf(const CChunkDecoder& decoder) {
    if (decoder.Done()) {
        return EChunkOutcome::kDone;
    }
    if (decoder.Malformed()) {
        return EChunkOutcome::kMalformed;
    }
    return decoder.AtChunkEnd() ? EChunkOutcome::kAtChunkEnd : EChunkOutcome::kNeedMore;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<size_t> pieceSizes;
    const size_t pieces = input.ConsumeIntegralInRange<size_t>(1, kMaxPieces);
    // Draws one size fewer than `pieces`, since the last piece is whatever text remains: 3 pieces
    // give two sizes of 0 to 64 and a rest of any length.
    for (size_t i = 0; i + 1 < pieces; ++i) {
        pieceSizes.push_back(input.ConsumeIntegralInRange<size_t>(0, 64));
    }
    const std::string text = input.ConsumeRemainingBytesAsString();

    CChunkDecoder decoder;
    std::string delivered;
    size_t at = 0;
    for (size_t i = 0; i <= pieceSizes.size(); ++i) {
        // A drawn size can exceed the text left, so it is cut to fit; a piece may also be empty,
        // which must leave the state unchanged.
        const size_t length =
            i < pieceSizes.size() ? std::min(pieceSizes[i], text.size() - at) : text.size() - at;
        const size_t used = decoder.Feed(text.data() + at, length, delivered);
        at += length;
        // The reference starts over on the whole prefix, so it carries no state from piece to
        // piece that could hide a difference.
        const CChunkReference expected = ReferenceChunkDecode(text.substr(0, at));
        Require(OutcomeOf(decoder) == expected.outcome, "the decoder's state is the reference's");
        Require(delivered == expected.data, "the decoder delivers the reference's bytes");
        if (expected.outcome == EChunkOutcome::kMalformed) {
            Require(used <= length, "a malformed piece is not taken past its size");
            return 0;
        }
        Require(used == length, "a well-formed piece is taken whole");
        if (expected.outcome == EChunkOutcome::kDone) {
            return 0;
        }
    }
    return 0;
}
