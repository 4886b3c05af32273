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
        case EHttpFailure::kCertificateUntrusted:
            return "the server's certificate is not trusted";
        case EHttpFailure::kCertificateWrongName:
            return "the server's certificate is for another name";
        case EHttpFailure::kCertificateExpired:
            return "the server's certificate has expired";
        case EHttpFailure::kCertificateNotYetValid:
            return "the server's certificate is not valid yet";
        case EHttpFailure::kSecureConnectionFailed:
            return "no secure connection could be made";
        case EHttpFailure::kCaFileUnreadable:
            return "the CA file cannot be read";
        case EHttpFailure::kOutOfTime:
            return "no complete answer within the time limit";
        case EHttpFailure::kCancelled:
            return "cancelled";
    }
    return "unknown failure";
}

bool IsVerificationFailure(EHttpFailure failure) {
    switch (failure) {
        case EHttpFailure::kCertificateUntrusted:
        case EHttpFailure::kCertificateWrongName:
        case EHttpFailure::kCertificateExpired:
        case EHttpFailure::kCertificateNotYetValid:
        case EHttpFailure::kSecureConnectionFailed:
        case EHttpFailure::kCaFileUnreadable:
            return true;
        default:
            return false;
    }
}
