#include "net/url.h"

#include "util/string_util.h"

namespace {

constexpr char kScheme[] = "http://";
constexpr size_t kSchemeLength = sizeof kScheme - 1;
constexpr size_t kMaxPortDigits = 5;

bool ParsePort(const std::string& text, uint16_t& port) {
    if (text.empty() || text.size() > kMaxPortDigits) {
        return false;
    }
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value == 0 || value > 65535) {
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

bool SplitUrl(const std::string& url, CUrlParts& parts) {
    std::string rest =
        url.compare(0, kSchemeLength, kScheme) == 0 ? url.substr(kSchemeLength) : url;
    const size_t slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    parts.path = slash == std::string::npos ? "/" : rest.substr(slash);
    parts.port = kDefaultHttpPort;
    const size_t colon = hostPort.rfind(':');
    if (colon != std::string::npos) {
        if (!ParsePort(hostPort.substr(colon + 1), parts.port)) {
            return false;
        }
        hostPort.erase(colon);
    }
    parts.host = hostPort;
    return true;
}

std::string HostLine(const CUrlParts& parts) {
    if (parts.port == kDefaultHttpPort) {
        return parts.host;
    }
    return parts.host + ":" + std::to_string(parts.port);
}

std::string ResolveLocation(const CUrlParts& current, const std::string& location) {
    const size_t schemeEnd = location.find("://");
    if (schemeEnd != std::string::npos && location.find('/') > schemeEnd) {
        return location;  // absolute: "scheme://..."
    }
    if (location.compare(0, 2, "//") == 0) {
        return "http:" + location;
    }
    const std::string base = kScheme + HostLine(current);
    if (!location.empty() && location[0] == '/') {
        return base + location;
    }
    // A relative path replaces the last segment of the current path; the
    // query never takes part in that.
    const std::string path = current.path.substr(0, current.path.find('?'));
    if (!location.empty() && location[0] == '?') {
        return base + path + location;
    }
    return base + path.substr(0, path.rfind('/') + 1) + location;
}

bool SameOrigin(const CUrlParts& a, const CUrlParts& b) {
    return a.port == b.port && CStringUtil::ToLower(a.host) == CStringUtil::ToLower(b.host);
}
