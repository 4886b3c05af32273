#include "net/http_failure.h"

const char* DescribeFailure(EHttpFailure failure) {
    switch (failure) {
        case EHttpFailure::kNone:
            return "no failure";
        case EHttpFailure::kBadUrl:
            return "the URL is not understood";
        case EHttpFailure::kNameNotResolved:
            return "host name not found";
        case EHttpFailure::kConnectionRefused:
            return "connection refused";
        case EHttpFailure::kConnectTimedOut:
            return "timed out connecting";
        case EHttpFailure::kConnectFailed:
            return "could not connect";
        case EHttpFailure::kNoAnswer:
            return "no answer in time";
        case EHttpFailure::kConnectionLost:
            return "connection lost";
        case EHttpFailure::kMalformedResponse:
            return "malformed response";
        case EHttpFailure::kResponseTooLarge:
            return "response too large";
    }
    return "unknown failure";
}
