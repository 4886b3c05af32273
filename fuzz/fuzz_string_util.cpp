// CStringUtil::Split and ReplaceAll against naive left-to-right versions.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "util/string_util.h"

namespace {

// compare stops at the end of the text, so a part that would run past it does not match. `at` must
// not exceed text.size(), or compare throws.
bool At(const std::string& text, size_t at, const std::string& part) {
    return text.compare(at, part.size(), part) == 0;
}

// The runs at either end are taken off from that end, as the header defines
// (which matters only for a separator that overlaps itself, like "aa");
// what lies between is scanned once, left to right, a separator ending the
// piece before it.
std::vector<std::string> NaiveSplit(const std::string& text, const std::string& separator) {
    size_t begin = 0;
    size_t end = text.size();
    // For "aaabaaa" and "aa", begin moves to 2 and end to 5, which leaves the single piece "aba".
    while (end - begin >= separator.size() && At(text, begin, separator)) {
        begin += separator.size();
    }
    while (end - begin >= separator.size() && At(text, end - separator.size(), separator)) {
        end -= separator.size();
    }
    std::vector<std::string> pieces;
    std::string piece;
    size_t at = begin;
    while (at < end) {
        // At can see the separators trimmed off behind `end`, so the size check keeps a match from
        // reaching into them.
        if (end - at >= separator.size() && At(text, at, separator)) {
            // Neighbouring separators give no empty piece: "a,,b" splits into "a" and "b".
            if (!piece.empty()) {
                pieces.push_back(piece);
            }
            piece.clear();
            at += separator.size();
        } else {
            piece += text[at++];
        }
    }
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
    return pieces;
}

// Inserted text is not scanned again, so "a" to "aa" turns "aba" into "aabaa". An empty `from`
// would never advance, so CheckReplaceAll does not pass one.
std::string NaiveReplaceAll(const std::string& text, const std::string& from,
                            const std::string& to) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        if (At(text, at, from)) {
            out += to;
            at += from.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

void CheckSplit(const std::string& text, const std::string& separator) {
    std::string rest = text;
    // The marker shows that Split adds to the vector and does not clear it.
    std::vector<std::string> pieces{"kept"};
    CStringUtil::Split(rest, pieces, separator);
    Require(!pieces.empty() && pieces.front() == "kept", "Split appends");
    pieces.erase(pieces.begin());
    if (text.empty() || separator.empty()) {
        Require(pieces.empty() && rest == text, "nothing to split leaves the text");
        return;
    }
    Require(pieces == NaiveSplit(text, separator), "Split cuts as a plain scan does");
    // Split also changes its input: "a,b" leaves "b" in `rest`, and a text of separators alone
    // leaves it empty.
    Require(pieces.empty() ? rest.empty() : rest == pieces.back(), "the text keeps the last piece");
}

void CheckReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    std::string replaced = text;
    CStringUtil::ReplaceAll(replaced, from, to);
    Require(replaced == (from.empty() ? text : NaiveReplaceAll(text, from, to)),
            "ReplaceAll replaces as a plain scan does");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // This string also serves as the text ReplaceAll looks for.
    const std::string separator = input.ConsumeRandomLengthString(8);
    const std::string to = input.ConsumeRandomLengthString(8);
    const std::string text = input.ConsumeRemainingBytesAsString();
    CheckSplit(text, separator);
    CheckReplaceAll(text, separator, to);
    return 0;
}
