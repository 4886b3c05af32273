// CHFApi: the calls, with the clock check on 401, and the streaming variant.
#include "api/hf_api.h"

#include <algorithm>
#include <cstdint>

#include "net/http_request.h"
#include "util/string_util.h"

std::string CHFApi::Call(const std::string& method, const std::string& data, int32_t& status,
                         const std::string& httpMethod) {
    const std::string lowerMethod = CStringUtil::ToLower(httpMethod);
    const bool isGet = lowerMethod == "get";
    const CDeadline deadline = CDeadline::In(timeLimits.totalMs);
    for (int repetition = 0;; ++repetition) {
        std::string answer;
        {
            // A fresh request per attempt: nothing a response sets (cookies
            // above all) carries over, and every attempt is signed anew.
            const std::string query = BuildSignedQuery(method, data, isGet);
            CHTTPRequest request;
            Prepare(request, deadline);
            request.method = lowerMethod;
            if (!user.empty()) {
                request.SetCredentials(user, password);
            }
            request.SetHeader("Accept", "application/json");
            request.Execute(baseUrl + method + (isGet ? "?" + query : std::string()),
                            isGet ? std::string() : query);
            lastFailure = request.failure;
            RecordAnswer(request);
            status = lastAnswer.status;
            answer = request.BodyText();
            const bool offsetMayBeStale = Now() - lastClockCheck > kClockCheckHoldOffSeconds;
            if (status != 401 || !offsetMayBeStale || repetition >= kMaxCallRepetitions) {
                return answer;
            }
        }
        // The refused request is gone (its connection closed) before the
        // check. Repeating an unchanged request cannot succeed and costs the
        // player an attempt at the server's throttle: only a check that
        // moved the offset earns the repetition.
        const int64_t offsetBefore = clockOffset;
        CheckTimeWithin(deadline);
        if (Cancelled()) {
            status = 0;
            lastFailure = EHttpFailure::kCancelled;
            lastAnswer = SApiAnswer();
            lastAnswer.failure = lastFailure;
            return answer;
        }
        if (clockOffset == offsetBefore) {
            lastFailure = EHttpFailure::kNone;  // the 401 stands
            return answer;
        }
    }
}

int32_t CHFApi::OpenStream(const std::string& method, const std::string& data, int32_t& status,
                           std::ostream* sink, uint32_t pieceSize) {
    CloseStream();
    const std::string query = BuildSignedQuery(method, data, true);
    openStream.reset(new CHTTPRequest(sink));
    Prepare(*openStream, CDeadline::In(timeLimits.totalMs));
    openStream->pieceSize = pieceSize;
    // The counts handed out are 32-bit.
    openStream->maxContentLength = INT32_MAX;
    if (!user.empty()) {
        openStream->SetCredentials(user, password);
    }
    openStream->SetHeader("Accept", "*/*");
    // No method and no body: a GET.
    openStream->Execute(baseUrl + method + "?" + query, "");
    status = openStream->status;
    lastFailure = openStream->failure;
    RecordAnswer(*openStream);
    if (lastFailure == EHttpFailure::kResponseTooLarge) {
        // Refused with its head: status 0, nothing delivered.
        CloseStream();
        return 0;
    }
    return static_cast<int32_t>(std::min<int64_t>(openStream->received, INT32_MAX));
}

int32_t CHFApi::ReadStream() {
    if (!openStream) {
        return 0;
    }
    const int32_t count = openStream->ReadPiece();
    lastFailure = openStream->failure;
    return count;
}

int32_t CHFApi::StreamLength() const {
    // OpenStream refuses lengths beyond 32 bits.
    return openStream ? static_cast<int32_t>(openStream->contentLength) : 0;
}

void CHFApi::CloseStream() {
    openStream.reset();
}
