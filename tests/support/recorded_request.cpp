/*
 * Cuts raw HTTP text at the first blank line and the first line end. RecordRequest fills the parts
 * once, and the accessors search those strings on each call. RequestLength applies the same head
 * end and Content-Length rules to a partly received buffer, so a reader can tell when to stop.
 */
#include "tests/support/recorded_request.h"

#include <algorithm>
#include <cstdlib>

#include "util/string_util.h"

namespace {

constexpr char kHeadEnd[] = "\r\n\r\n";
constexpr size_t kHeadEndSize = 4;

// The declared body length; a request without the header has none.
size_t ContentLength(const std::string& head) {
    // The leading line break ties the match to the start of a line, so "X-Content-Length:" does
    // not count.
    const std::string name = "\r\ncontent-length:";
    const size_t at = CStringUtil::ToLower(head).find(name);
    // The offset comes from the lowered copy but is used on head, so ToLower must keep the length.
    // For "POST / HTTP/1.1" followed by "Content-Length: 5", at is 15 and the name 17 long;
    // strtoul starts at 32, skips the space and gives 5.
    return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + name.size(), nullptr, 10);
}

}  // namespace

std::string CRecordedRequest::Target() const {
    const size_t first = requestLine.find(' ');
    const size_t last = requestLine.rfind(' ');
    // Equal positions mean one space or none, hence no target. "GET /a HTTP/1.1" has spaces at 3
    // and 6, giving 2 characters from 4.
    return first == last ? std::string() : requestLine.substr(first + 1, last - first - 1);
}

std::string CRecordedRequest::Header(const std::string& name) const {
    const std::string prefix = name + ": ";
    size_t pos = 0;
    while (pos < headerBlock.size()) {
        size_t end = headerBlock.find("\r\n", pos);
        if (end == std::string::npos) {
            end = headerBlock.size();
        }
        // Compared only at a line start and with case, unlike ContentLength.
        if (headerBlock.compare(pos, prefix.size(), prefix) == 0) {
            return headerBlock.substr(pos + prefix.size(), end - pos - prefix.size());
        }
        pos = end + 2;
    }
    return std::string();
}

bool CRecordedRequest::HasHeader(const std::string& name) const {
    return ("\r\n" + headerBlock).find("\r\n" + name + ": ") != std::string::npos;
}

CRecordedRequest RecordRequest(const std::string& text) {
    CRecordedRequest request;
    request.text = text;
    size_t headEnd = text.find(kHeadEnd);
    const bool complete = headEnd != std::string::npos;
    if (!complete) {
        headEnd = text.size();
    }
    // With no header lines the first line break is the head end itself, so both positions are
    // equal and the header block stays empty.
    const size_t lineEnd = std::min(text.find("\r\n"), headEnd);
    request.requestLine = text.substr(0, lineEnd);
    if (lineEnd < headEnd) {
        request.headerBlock = text.substr(lineEnd + 2, headEnd - lineEnd - 2);
    }
    if (complete) {
        // substr stops at the end of the text, so a body that was cut short is kept as far as it
        // came.
        request.body = text.substr(headEnd + kHeadEndSize, ContentLength(text.substr(0, headEnd)));
    }
    return request;
}

size_t RequestLength(const std::string& received) {
    const size_t headEnd = received.find(kHeadEnd);
    if (headEnd == std::string::npos) {
        return std::string::npos;
    }
    return headEnd + kHeadEndSize + ContentLength(received.substr(0, headEnd));
}
