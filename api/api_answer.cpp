// The facts of the last answer that CHFApi keeps, and the server's short text.
#include "api/api_answer.h"

#include "webapi/api_refusal.h"
#include "api/hf_api.h"
#include "net/http_request.h"
#include "util/string_util.h"
#include "util/utf8.h"

namespace {

const char kEllipsis[] = "\xe2\x80\xa6";  // "…"

// Letters, digits, marks, punctuation and spaces; not the controls (C0, DEL,
// C1) nor the invisible characters that reorder or hide text.
bool Shows(uint32_t c) {
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
        return false;
    }
    const bool invisible = c == 0xad || (c >= 0x200b && c <= 0x200f) ||
                           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) ||
                           c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb);
    return !invisible;
}

}  // namespace

EApiRefusal ParseApiRefusal(const std::string& value) {
    const std::string word = CStringUtil::ToLower(CStringUtil::TrimSpaces(value));
    if (word == kApiRefusalSignature) {
        return EApiRefusal::kSignature;
    }
    if (word == kApiRefusalCredentials) {
        return EApiRefusal::kCredentials;
    }
    return EApiRefusal::kNotSaid;
}

int64_t ParseRetryAfter(const std::string& value) {
    const std::string digits = CStringUtil::TrimSpaces(value);
    if (digits.empty() || digits.size() > kMaxRetryAfterDigits ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoll(digits);
}

std::string ServerShortText(const std::string& body) {
    const std::string line = body.substr(0, body.find_first_of("\r\n"));
    std::string kept;
    size_t chars = 0;
    size_t cutAt = 0;  // bytes of the first kMaxServerTextChars - 1 characters
    for (size_t at = 0; at < line.size();) {
        uint32_t codePoint = 0;
        const size_t length = DecodeUtf8Sequence(line, at, codePoint);
        if (length == 0) {
            ++at;  // not UTF-8: the byte is dropped
            continue;
        }
        if (Shows(codePoint) && (codePoint != ' ' || !kept.empty())) {
            kept.append(line, at, length);
            if (++chars == kMaxServerTextChars - 1) {
                cutAt = kept.size();
            }
        }
        at += length;
    }
    while (!kept.empty() && kept.back() == ' ') {
        kept.pop_back();
        --chars;
    }
    if (chars > kMaxServerTextChars) {
        kept.resize(cutAt);
        kept += kEllipsis;
    }
    return kept;
}

void CHFApi::RecordAnswer(const CHTTPRequest& request) {
    lastAnswer = SApiAnswer();
    // A cancelled exchange counts as no answer, whatever it had read.
    lastAnswer.status = request.failure == EHttpFailure::kCancelled ? 0 : request.status;
    lastAnswer.failure = request.failure;
    lastAnswer.redirectLeftHttps = request.redirectLeftHttps;
    if (lastAnswer.status == 0) {
        return;  // no answer: a head read before the failure says nothing
    }
    const auto refusal = request.responseHeaders.find(CStringUtil::ToLower(kApiRefusalHeader));
    if (refusal != request.responseHeaders.end()) {
        lastAnswer.refusal = ParseApiRefusal(refusal->second);
    }
    const auto retryAfter = request.responseHeaders.find("retry-after");
    if (retryAfter != request.responseHeaders.end()) {
        lastAnswer.retryAfterSeconds = ParseRetryAfter(retryAfter->second);
    }
    lastAnswer.serverText = ServerShortText(request.BodyText());
}
