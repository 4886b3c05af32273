/*
 * Splits a request target at its first question mark and builds plain-text answers, with or
 * without a retry time.
 */
#include "apiserver/http/http_exchange.h"

std::string TargetPath(const std::string& target) {
    // Without a question mark find gives npos, and substr then returns the whole target.
    return target.substr(0, target.find('?'));
}

std::string TargetQuery(const std::string& target) {
    size_t mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

CHttpAnswer TextAnswer(int status, const std::string& body) {
    CHttpAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

CHttpAnswer RetryLaterAnswer(int status, const std::string& body, int64_t retryAfterSeconds) {
    CHttpAnswer answer = TextAnswer(status, body);
    answer.headers.emplace_back("Retry-After", std::to_string(retryAfterSeconds));
    return answer;
}
