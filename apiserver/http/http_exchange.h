// One HTTP request as the server's handlers see it, and their answer. Kept
// free of the HTTP library so that the handlers can be tested alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apiserver/http/streamed_body.h"

struct CHttpRequest {
    std::string method;  // as sent, e.g. "POST"
    std::string target;  // path and query, e.g. "/api/login?key=..."
    std::string body;
    std::string authorization;  // the Authorization header's value, or empty
    std::string clientAddress;  // the peer's IP address as text
};

struct CHttpAnswer {
    int status = 0;
    std::string contentType = "text/plain";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // besides the usual ones
    // Sent this long after it is ready: a refused guesser that waits for its
    // answer guesses more slowly, and the wait holds no thread.
    std::chrono::milliseconds holdFor{0};
    // When set, the body is this producer's, sent chunked as the client
    // reads it (`body` is not sent).
    std::shared_ptr<CBodyProducer> producer;
};

// The target's path, without the query.
std::string TargetPath(const std::string& target);
// The target's query, without the "?"; empty when there is none.
std::string TargetQuery(const std::string& target);

CHttpAnswer TextAnswer(int status, const std::string& body);
// A refusal that tells the client when to try again (429, 503).
CHttpAnswer RetryLaterAnswer(int status, const std::string& body, int64_t retryAfterSeconds);
