/*
 * Splits an Authorization header value into user name and password: the scheme is matched, the
 * rest decoded, and the outputs are written only once the whole value has proved well formed.
 */
#include "apiserver/signin/basic_auth.h"

#include <strings.h>

#include "util/base64.h"

bool ParseBasicAuthorization(const std::string& headerValue, std::string& user,
                             std::string& password) {
    static const char kScheme[] = "Basic ";
    constexpr size_t kSchemeLength = sizeof(kScheme) - 1;
    if (headerValue.size() < kSchemeLength ||
        strncasecmp(headerValue.c_str(), kScheme, kSchemeLength) != 0) {
        return false;
    }
    // Extra spaces are skipped; npos means that nothing follows the scheme.
    size_t start = headerValue.find_first_not_of(' ', kSchemeLength);
    std::string decoded;
    if (start == std::string::npos || !Base64Decode(headerValue.substr(start), decoded)) {
        return false;
    }
    size_t colon = decoded.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    user = decoded.substr(0, colon);
    password = decoded.substr(colon + 1);
    return true;
}
