#include "net/response_head.h"

#include <algorithm>
#include <cstring>

#include "util/string_util.h"

namespace {

constexpr char kLineBreak[] = "\r\n";
constexpr char kBlankLine[] = "\r\n\r\n";
constexpr size_t kBlankLineLength = 4;
constexpr int32_t kLowestStatus = 100;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// RFC 9110 section 5.6.2: the bytes a field name (a token) may hold.
bool IsTokenByte(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c)) {
        return true;
    }
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// "HTTP/1.1 200 OK": the version, a space, three digits, then the end of
// the line or a space and a reason phrase (possibly empty).
bool ParseStatusLine(const std::string& line, CResponseHead& head) {
    static const char kVersionPrefix[] = "HTTP/1.";
    constexpr size_t kPrefixLength = sizeof kVersionPrefix - 1;
    constexpr size_t kCodeStart = kPrefixLength + 2;
    constexpr size_t kCodeEnd = kCodeStart + 3;
    if (line.size() < kCodeEnd || line.compare(0, kPrefixLength, kVersionPrefix) != 0 ||
        (line[kPrefixLength] != '0' && line[kPrefixLength] != '1') ||
        line[kPrefixLength + 1] != ' ') {
        return false;
    }
    int32_t status = 0;
    for (size_t i = kCodeStart; i < kCodeEnd; ++i) {
        if (!IsDigit(line[i])) {
            return false;
        }
        status = status * 10 + (line[i] - '0');
    }
    // Codes start at 100 (RFC 9110 section 15); a lower one would read as
    // status 0, "no valid response", beside a body that was delivered.
    if (status < kLowestStatus || (line.size() > kCodeEnd && line[kCodeEnd] != ' ')) {
        return false;
    }
    head.minorVersion = line[kPrefixLength] - '0';
    head.status = status;
    head.reason = line.size() > kCodeEnd ? line.substr(kCodeEnd + 1) : std::string();
    return true;
}

bool ParseFieldLine(const std::string& line, CResponseHead& head) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    // Catches white space before the colon too.
    if (!std::all_of(line.begin(), line.begin() + colon, IsTokenByte)) {
        return false;
    }
    head.fields.emplace_back(CStringUtil::ToLower(line.substr(0, colon)),
                             CStringUtil::TrimSpaces(line.substr(colon + 1)));
    return true;
}

bool IsFoldedLine(const std::string& line) {
    return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

// Obsolete line folding (RFC 9112 section 5.2): the line continues the value
// of the field before it, and the line break with the white space on both
// sides of it reads as one space. Right after the status line there is no
// field to continue.
bool UnfoldLine(const std::string& line, CResponseHead& head) {
    if (head.fields.empty()) {
        return false;
    }
    // The value is trimmed already; appending in place keeps a block of
    // many short folds linear.
    std::string& value = head.fields.back().second;
    const std::string more = CStringUtil::TrimSpaces(line);
    if (!more.empty()) {
        value += value.empty() ? more : " " + more;
    }
    return true;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// Every comma-separated element of every field with this name, trimmed;
// empty elements dropped.
std::vector<std::string> ListElements(const CResponseHead& head, const std::string& name,
                                      bool& present) {
    std::vector<std::string> elements;
    present = false;
    for (const auto& field : head.fields) {
        if (field.first != name) {
            continue;
        }
        present = true;
        size_t start = 0;
        while (start <= field.second.size()) {
            size_t comma = field.second.find(',', start);
            if (comma == std::string::npos) {
                comma = field.second.size();
            }
            std::string element =
                CStringUtil::TrimSpaces(field.second.substr(start, comma - start));
            if (!element.empty()) {
                elements.push_back(std::move(element));
            }
            start = comma + 1;
        }
    }
    return elements;
}

// Decimal digits only, within int64_t; false otherwise.
bool ParseLength(const std::string& text, int64_t& length) {
    if (!AllDigits(text)) {
        return false;
    }
    int64_t value = 0;
    for (char c : text) {
        const int digit = c - '0';
        if (value > (INT64_MAX - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    length = value;
    return true;
}

}  // namespace

EHeadParse ParseResponseHead(const char* data, size_t size, CResponseHead& head) {
    const size_t searched = std::min(size, kMaxHeaderBlock);
    const char* end = std::search(data, data + searched, kBlankLine, kBlankLine + kBlankLineLength);
    if (end == data + searched) {
        return size >= kMaxHeaderBlock ? EHeadParse::kMalformed : EHeadParse::kIncomplete;
    }
    const std::string block(data, static_cast<size_t>(end - data));
    CResponseHead parsed;
    size_t start = 0;
    bool first = true;
    while (start <= block.size()) {
        size_t lineEnd = block.find(kLineBreak, start);
        if (lineEnd == std::string::npos) {
            lineEnd = block.size();
        }
        const std::string line = block.substr(start, lineEnd - start);
        const bool read = first                ? ParseStatusLine(line, parsed)
                          : IsFoldedLine(line) ? UnfoldLine(line, parsed)
                                               : ParseFieldLine(line, parsed);
        if (!read) {
            return EHeadParse::kMalformed;
        }
        first = false;
        start = lineEnd + 2;
    }
    parsed.size = block.size() + kBlankLineLength;
    head = std::move(parsed);
    return EHeadParse::kComplete;
}

const std::string* FindField(const CResponseHead& head, const std::string& name) {
    for (auto field = head.fields.rbegin(); field != head.fields.rend(); ++field) {
        if (field->first == name) {
            return &field->second;
        }
    }
    return nullptr;
}

CBodyFraming DecideBodyFraming(const CResponseHead& head, bool answersHead) {
    CBodyFraming framing;
    const bool informational = head.status >= 100 && head.status < 200;
    if (answersHead || informational || head.status == 204 || head.status == 304) {
        framing.kind = EBodyFraming::kNone;
        return framing;
    }
    bool hasEncoding = false;
    const std::vector<std::string> codings = ListElements(head, "transfer-encoding", hasEncoding);
    if (!codings.empty()) {
        framing.kind = CStringUtil::ToLower(codings.back()) == "chunked"
                           ? EBodyFraming::kChunked
                           : EBodyFraming::kUntilClose;
        return framing;
    }
    bool hasLength = false;
    const std::vector<std::string> lengths = ListElements(head, "content-length", hasLength);
    if (!hasLength) {
        return framing;  // until close
    }
    int64_t length = -1;
    for (const std::string& text : lengths) {
        int64_t value = 0;
        if (!ParseLength(text, value) || (length != -1 && value != length)) {
            framing.kind = EBodyFraming::kMalformed;
            return framing;
        }
        length = value;
    }
    if (length == -1) {
        framing.kind = EBodyFraming::kMalformed;  // "Content-Length:" with no value
        return framing;
    }
    framing.kind = EBodyFraming::kLength;
    framing.length = length;
    return framing;
}
