#include "net/log_mask.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "util/printable_text.h"
#include "util/string_util.h"

namespace {

constexpr char kLineBreak[] = "\r\n";
constexpr char kBlankLine[] = "\r\n\r\n";

// "name=value; attr" -> "name=***; attr"; a piece without "=" is all value.
std::string MaskCookiePair(const std::string& pair, size_t start, size_t end) {
    const size_t equals = pair.find('=', start);
    if (equals == std::string::npos || equals >= end) {
        return kLogMask;
    }
    return pair.substr(start, equals + 1 - start) + kLogMask;
}

std::string MaskCookieLine(const std::string& value) {
    // Request Cookie line: every "name=value" separated by ";" is masked.
    std::string masked;
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos) {
            end = value.size();
        }
        const size_t nameStart = value.find_first_not_of(' ', start);
        if (nameStart != std::string::npos && nameStart < end) {
            masked += value.substr(start, nameStart - start);
            masked += MaskCookiePair(value, nameStart, end);
        } else {
            masked += value.substr(start, end - start);
        }
        if (end < value.size()) {
            masked += ';';
        }
        start = end + 1;
    }
    return masked;
}

std::string MaskCredentials(const std::string& value) {
    // Keep the scheme word ("Basic") so the line still says what it is.
    const size_t first = value.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return value;
    }
    const size_t space = value.find(' ', first);
    if (space == std::string::npos) {
        return value.substr(0, first) + kLogMask;
    }
    return value.substr(0, space + 1) + kLogMask;
}

// Masks the value of each header line whose lower-cased name `masker` knows,
// and escapes the control bytes of every line (a bare CR or LF included) but
// keeps the CRLF between lines.
template <typename Masker>
std::string MaskHeaderLines(const std::string& block, Masker masker) {
    std::string masked;
    size_t start = 0;
    while (start <= block.size()) {
        size_t end = block.find(kLineBreak, start);
        if (end == std::string::npos) {
            end = block.size();
        }
        const std::string line = block.substr(start, end - start);
        const size_t colon = line.find(':');
        std::string value;
        if (colon != std::string::npos &&
            masker(CStringUtil::ToLower(line.substr(0, colon)), line.substr(colon + 1), value)) {
            masked += Printable(line.substr(0, colon + 1) + value);
        } else {
            masked += Printable(line);
        }
        if (end == block.size()) {
            break;
        }
        masked += kLineBreak;
        start = end + 2;
    }
    return masked;
}

// Every line printable, none masked.
std::string PrintableLines(const std::string& text) {
    return MaskHeaderLines(
        text, [](const std::string&, const std::string&, std::string&) { return false; });
}

void WriteLine(FILE* stream, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

std::string MaskSetCookieValue(const std::string& value) {
    const size_t semicolon = value.find(';');
    const size_t end = semicolon == std::string::npos ? value.size() : semicolon;
    const size_t nameStart = value.find_first_not_of(" \t");
    if (nameStart == std::string::npos || nameStart >= end) {
        return value;
    }
    return value.substr(0, nameStart) + MaskCookiePair(value, nameStart, end) + value.substr(end);
}

std::string MaskFormParameters(const std::string& text, const SecretFieldNames& secretFields) {
    std::string masked;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const size_t equals = text.find('=', start);
        if (equals < end && std::find(secretFields.begin(), secretFields.end(),
                                      text.substr(start, equals - start)) != secretFields.end()) {
            masked += text.substr(start, equals + 1 - start) + kLogMask;
        } else {
            masked += text.substr(start, end - start);
        }
        if (end == text.size()) {
            return masked;
        }
        masked += '&';
        start = end + 1;
    }
}

std::string MaskUrlForLog(const std::string& url, const SecretFieldNames& secretFields) {
    std::string masked = url;
    // "scheme://user:password@host": the password goes.
    const size_t authority = url.find("://");
    if (authority != std::string::npos) {
        const size_t start = authority + 3;
        const size_t end = std::min(url.find_first_of("/?#", start), url.size());
        const size_t at = url.rfind('@', end);
        const size_t colon = url.find(':', start);
        if (at != std::string::npos && at >= start && colon < at) {
            masked = url.substr(0, colon + 1) + kLogMask + url.substr(at);
        }
    }
    const size_t question = masked.find('?');
    if (question != std::string::npos) {
        masked = masked.substr(0, question + 1) +
                 MaskFormParameters(masked.substr(question + 1), secretFields);
    }
    return Printable(masked);
}

std::string MaskRequestForLog(const std::string& request, const SecretFieldNames& secretFields) {
    const size_t blank = request.find(kBlankLine);
    const size_t headEnd = blank == std::string::npos ? request.size() : blank;
    // The request line carries the path, and with it a GET call's query.
    const size_t lineEnd = std::min(request.find(kLineBreak), headEnd);
    size_t pathEnd = request.rfind(' ', lineEnd);
    if (pathEnd == std::string::npos) {
        pathEnd = lineEnd;
    }
    std::string masked = MaskUrlForLog(request.substr(0, pathEnd), secretFields) +
                         Printable(request.substr(pathEnd, lineEnd - pathEnd));
    masked +=
        MaskHeaderLines(request.substr(lineEnd, headEnd - lineEnd),
                        [](const std::string& name, const std::string& value, std::string& out) {
                            if (name == "authorization" || name == "proxy-authorization") {
                                out = MaskCredentials(value);
                                return true;
                            }
                            if (name == "cookie") {
                                out = MaskCookieLine(value);
                                return true;
                            }
                            return false;
                        });
    if (blank == std::string::npos) {
        return masked;
    }
    return masked + kBlankLine +
           PrintableLines(MaskFormParameters(request.substr(blank + 4), secretFields));
}

std::string MaskResponseHeadersForLog(const std::string& headerBlock) {
    return MaskHeaderLines(headerBlock,
                           [](const std::string& name, const std::string& value, std::string& out) {
                               if (name == "set-cookie") {
                                   out = MaskSetCookieValue(value);
                                   return true;
                               }
                               return false;
                           });
}

void LogError(const std::string& line) {
    WriteLine(stderr, line);
}

void LogOutput(const std::string& line) {
    WriteLine(stdout, line);
}
