/*
 * Plain byte-wise string helpers, without regard to locale or encoding beyond ASCII. The separator
 * functions work on 32-bit positions and return npos when there is nothing to find. Split is built
 * on them: it trims separators from both ends, then alternates between finding a separator and
 * skipping the run of them.
 */
#include "util/string_util.h"

#include <cctype>

void CStringUtil::ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (text.empty() || from.empty()) {
        return;
    }
    size_t p = text.find(from);
    while (p != std::string::npos) {
        text.replace(p, from.size(), to);
        // The search resumes behind the inserted text, so replacing "a" with "aa" ends and does
        // not match its own output.
        p = text.find(from, p + to.size());
    }
}

std::string CStringUtil::TrimSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    // A byte other than space or tab is known to exist here, so the second search cannot fail.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool CStringUtil::HasControlBytes(const std::string& text) {
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

std::string CStringUtil::ToLower(const std::string& text) {
    std::string lowered(text);
    for (char& c : lowered) {
        // Only the ASCII capitals change, so bytes above 0x7F never reach
        // tolower (passing a negative char to it is undefined).
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            c = static_cast<char>(std::tolower(byte));
        }
    }
    return lowered;
}

static bool SeparatorAt(const std::string& text, const std::string& separator, size_t pos) {
    // The length test must come first, since compare throws when pos lies beyond the end.
    return pos + separator.size() <= text.size() &&
           text.compare(pos, separator.size(), separator) == 0;
}

uint32_t CStringUtil::FindSeparator(const std::string& text, const std::string& separator,
                                    uint32_t start) {
    const size_t p = text.find(separator, start);
    // The not-found value of std::string is translated, as the result type is narrower than
    // size_t.
    return p == std::string::npos ? npos : static_cast<uint32_t>(p);
}

uint32_t CStringUtil::SkipSeparators(const std::string& text, const std::string& separator,
                                     uint32_t start) {
    size_t p = start;
    // An empty separator would match without advancing and loop forever.
    while (!separator.empty() && SeparatorAt(text, separator, p)) {
        p += separator.size();
    }
    return p < text.size() ? static_cast<uint32_t>(p) : npos;
}

uint32_t CStringUtil::FindLastNonSeparator(const std::string& text, const std::string& separator,
                                           uint32_t start) {
    size_t end = text.size();
    // The bound keeps the scan from stepping back past start.
    while (!separator.empty() && end >= start + separator.size() &&
           SeparatorAt(text, separator, end - separator.size())) {
        end -= separator.size();
    }
    return end > start ? static_cast<uint32_t>(end - 1) : npos;
}

// Pieces are appended to out, which is not cleared. With separator ",", the text ",a,,b," adds "a"
// and "b" and is left as "b"; the doubled comma yields no empty piece.
void CStringUtil::Split(std::string& text, std::vector<std::string>& out,
                        const std::string& separator) {
    if (text.empty() || separator.empty()) {
        return;
    }
    const uint32_t first = SkipSeparators(text, separator, 0);
    if (first == npos) {
        // Nothing but separators: no piece.
        text.clear();
        return;
    }
    text.erase(0, first);
    // The function returns the index of the last byte to keep, hence the + 1. With no separator
    // left at the end, the skip in the loop always lands on another piece and never returns npos.
    text.erase(FindLastNonSeparator(text, separator, 0) + 1);

    // Walk with a cursor rather than erasing each piece from the front, so a
    // long text costs linear time; the text keeps the last piece at the end.
    uint32_t pos = 0;
    for (;;) {
        const uint32_t off = FindSeparator(text, separator, pos);
        if (off == npos) {
            text.erase(0, pos);
            out.push_back(text);
            return;
        }
        out.push_back(text.substr(pos, off - pos));
        pos = SkipSeparators(text, separator, off);
    }
}
