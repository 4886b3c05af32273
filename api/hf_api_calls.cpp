// CHFApi: the calls, with the clock check on 401, and the streaming variant.
#include "api/hf_api.h"

#include "net/http_request.h"
#include "util/string_util.h"

std::string CHFApi::Call(const std::string& method, const std::string& data, int32_t& status,
                         const std::string& httpMethod) {
    const std::string lowerMethod = CStringUtil::ToLower(httpMethod);
    const bool isGet = lowerMethod == "get";
    for (int repetition = 0;; ++repetition) {
        {
            // A fresh request per attempt: nothing a response sets (cookies
            // above all) carries over, and every attempt is signed anew.
            const std::string query = BuildSignedQuery(method, data, isGet);
            CHTTPRequest request;
            request.method = lowerMethod;
            if (!user.empty()) {
                request.SetCredentials(user, password);
            }
            request.SetHeader("Accept", "application/json");
            request.Execute(baseUrl + method + (isGet ? "?" + query : std::string()),
                            isGet ? std::string() : query);
            status = request.status;
            const bool offsetMayBeStale = Now() - lastClockCheck > kClockCheckHoldOffSeconds;
            if (status != 401 || !offsetMayBeStale || repetition >= kMaxCallRepetitions) {
                return request.BodyText();
            }
        }
        // The refused request is gone (its connection closed) before the
        // check and the repetition.
        CheckTime();
    }
}

int32_t CHFApi::OpenStream(const std::string& method, const std::string& data, int32_t& status,
                           std::ostream* sink, uint32_t pieceSize) {
    CloseStream();
    const std::string query = BuildSignedQuery(method, data, true);
    openStream.reset(new CHTTPRequest(sink));
    openStream->pieceSize = pieceSize;
    if (!user.empty()) {
        openStream->SetCredentials(user, password);
    }
    openStream->SetHeader("Accept", "*/*");
    // No method and no body: a GET.
    openStream->Execute(baseUrl + method + "?" + query, "");
    status = openStream->status;
    return openStream->received;
}

int32_t CHFApi::ReadStream() {
    return openStream ? openStream->ReadPiece() : 0;
}

int32_t CHFApi::StreamLength() const {
    return openStream ? openStream->contentLength : 0;
}

void CHFApi::CloseStream() {
    openStream.reset();
}
