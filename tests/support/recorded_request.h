// One HTTP request as a test server received it: the bytes as they came and
// the same text cut into its parts, so a test checks either without parsing
// again.
#pragma once

#include <string>

struct CRecordedRequest {
    std::string text;         // every byte received, as received
    std::string requestLine;  // "POST /api/login HTTP/1.1"
    std::string headerBlock;  // the lines after the request line, without the blank line
    std::string body;         // as many bytes as Content-Length announced, or fewer if cut

    std::string Method() const { return requestLine.substr(0, requestLine.find(' ')); }
    // The target between the method and the version.
    std::string Target() const;
    bool HasHeader(const std::string& name) const;
    // The value of the first header line with exactly this name.
    std::string Header(const std::string& name) const;
};

// Cuts received text into a request; text without a complete head keeps
// all of it in the request line and header block.
CRecordedRequest RecordRequest(const std::string& text);

// The length of the whole request (head and Content-Length body) once its
// head has arrived; std::string::npos before.
size_t RequestLength(const std::string& received);
