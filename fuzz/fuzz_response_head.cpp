// The response head parser and the framing decision on arbitrary bytes: a
// complete head ends at its blank line, every shorter prefix of it is
// incomplete, fields come out normalised, and the framing never contradicts
// the head it was decided from.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "net/response_head.h"
#include "oracle_text.h"

namespace {

bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

bool HasField(const CResponseHead& head, const std::string& name) {
    return FindField(head, name) != nullptr;
}

// A Transfer-Encoding field that names at least one coding.
bool HasCoding(const CResponseHead& head) {
    for (const auto& field : head.fields) {
        if (field.first == "transfer-encoding" &&
            field.second.find_first_not_of(" \t,") != std::string::npos) {
            return true;
        }
    }
    return false;
}

void CheckFields(const CResponseHead& head) {
    for (const auto& field : head.fields) {
        Require(!field.first.empty(), "field names are not empty");
        for (char c : field.first) {
            Require(!(c >= 'A' && c <= 'Z') && !IsControlByte(c) && c != ':' && c != ' ',
                    "field names are lower-case tokens");
        }
        // A bare CR or LF is kept as a byte of the value; the consumers of
        // values (redirects, cookies) refuse control bytes themselves.
        Require(field.second.find("\r\n") == std::string::npos, "field values hold no line end");
        Require(field.second.empty() ||
                    (!IsSpaceOrTab(field.second.front()) && !IsSpaceOrTab(field.second.back())),
                "field values are trimmed");
    }
}

void CheckFraming(const CResponseHead& head) {
    const CBodyFraming forHead = DecideBodyFraming(head, true);
    Require(forHead.kind == EBodyFraming::kNone, "the answer to HEAD has no body");
    const CBodyFraming framing = DecideBodyFraming(head, false);
    const bool bodiless =
        (head.status >= 100 && head.status < 200) || head.status == 204 || head.status == 304;
    Require(bodiless == (framing.kind == EBodyFraming::kNone), "no body exactly for 1xx, 204, 304");
    if (framing.kind == EBodyFraming::kLength) {
        Require(framing.length >= 0, "a length is not negative");
        Require(HasField(head, "content-length"), "a length comes from Content-Length");
        Require(!HasCoding(head), "Transfer-Encoding wins over a length");
    }
    if (framing.kind == EBodyFraming::kChunked) {
        Require(HasCoding(head), "chunked comes from Transfer-Encoding");
    }
    if (framing.kind == EBodyFraming::kMalformed) {
        Require(HasField(head, "content-length"), "only a bad Content-Length is malformed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    CResponseHead head;
    const EHeadParse parsed = ParseResponseHead(text, size, head);
    if (parsed != EHeadParse::kComplete) {
        return 0;
    }
    Require(head.size >= 4 && head.size <= size && head.size <= kMaxHeaderBlock,
            "a head lies within the block");
    Require(std::string(text + head.size - 4, 4) == "\r\n\r\n", "a head ends at a blank line");
    Require(head.status >= 100 && head.status <= 999, "three status digits, 100 or more");
    Require(head.minorVersion == 0 || head.minorVersion == 1, "HTTP/1.0 or HTTP/1.1");
    Require(std::string(text, 7) == "HTTP/1.", "the status line starts the head");
    Require(head.reason.find("\r\n") == std::string::npos, "the reason holds no line end");
    CheckFields(head);

    // The same head without what follows it, and cut before its end.
    CResponseHead again;
    Require(ParseResponseHead(text, head.size, again) == EHeadParse::kComplete &&
                again.fields == head.fields && again.status == head.status &&
                again.size == head.size,
            "bytes after the head change nothing");
    for (size_t cut : {head.size - 1, head.size / 2, size_t{0}}) {
        CResponseHead partial;
        Require(ParseResponseHead(text, cut, partial) == EHeadParse::kIncomplete,
                "a prefix of a head is incomplete");
    }
    CheckFraming(head);
    return 0;
}
