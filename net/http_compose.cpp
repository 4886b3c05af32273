// CHTTPRequest set-up and the request text.
#include "net/http_request.h"
#include "util/base64.h"
#include "util/string_util.h"

namespace {

constexpr char kDefaultUserAgent[] = "User-Agent: Gloam\r\n";
constexpr char kDefaultContentType[] = "Content-Type: application/x-www-form-urlencoded\r\n";

}  // namespace

CHTTPRequest::CHTTPRequest() : sink(&bodyStream) {}

// The stream is not owned and has to outlive the transfer. Null is accepted: Deliver then counts
// the body bytes but writes none.
CHTTPRequest::CHTTPRequest(std::ostream* sink) : sink(sink) {}

CHTTPRequest::~CHTTPRequest() = default;

void CHTTPRequest::SetCredentials(const std::string& user, const std::string& password) {
    this->user = user;
    this->password = password;
}

// Holds for one request: Exchange clears the headers once the text is composed, so a followed
// redirect goes out without them.
void CHTTPRequest::SetHeader(const std::string& name, const std::string& value) {
    headers[name] = value;
}

void CHTTPRequest::ClearHeaders() {
    headers.clear();
}

// Ignores case, so a caller's "user-agent" also suppresses the default User-Agent line.
bool CHTTPRequest::HasHeader(const std::string& name) const {
    const std::string lower = CStringUtil::ToLower(name);
    for (const auto& header : headers) {
        if (CStringUtil::ToLower(header.first) == lower) {
            return true;
        }
    }
    return false;
}

std::string CHTTPRequest::ComposeRequest(const std::string& hostLine, const std::string& path,
                                         const std::string& body) {
    std::string request;
    if (!method.empty()) {
        // Changes the member itself, not a copy: ApplyHead later compares it with "HEAD" exactly
        // to decide how the response body is framed.
        for (char& c : method) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        request += method + " ";
    } else {
        // With no method set, the body decides. A followed 303 passes an empty body and so becomes
        // GET, while a 307 repeats a non-empty body and stays POST.
        request += body.empty() ? "GET " : "POST ";
    }
    request += path + " HTTP/1.1\r\nHost: " + hostLine + "\r\n";
    if (!HasHeader("User-Agent")) {
        request += kDefaultUserAgent;
    }
    // Credentials belong to the server the caller addressed; a redirect to
    // another origin does not get them. Cookies go back only where they came
    // from.
    if (sendSecrets && !user.empty()) {
        request += "Authorization: Basic " + Base64Encode(user + ":" + password) + "\r\n";
    }
    // Exchange sets current before composing, so the cookies are those of this hop, not of the
    // first address.
    const std::string cookieLine = cookies.HeaderValue(OriginKey(current));
    if (!cookieLine.empty()) {
        request += "Cookie: " + cookieLine + "\r\n";
    }
    for (const auto& header : headers) {
        request += header.first + ": " + header.second + "\r\n";
    }
    if (!body.empty()) {
        if (!HasHeader("Content-Type")) {
            request += kDefaultContentType;
        }
        // Counts bytes, which matches the body appended unchanged below.
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    request += "\r\n";
    request += body;
    return request;
}
