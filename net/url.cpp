/*
 * Breaks a URL into scheme, host, port and path, and turns a redirect's Location value into a full
 * URL by plain text handling. SplitUrl fills in what the text leaves out, so the comparisons and
 * key functions further down work on parts with a lower-case scheme and a concrete port.
 * ResolveLocation builds its target from the current parts, then passes it back through SplitUrl,
 * so a redirect meets the same host and port rules as a first URL. Nothing is kept between calls.
 */
#include "net/url.h"

#include "util/string_util.h"

namespace {

constexpr char kHttpScheme[] = "http";
constexpr char kHttpsScheme[] = "https";
// Five digits hold 65535 and cap the sum at 99999, so the uint32_t in ParsePort cannot overflow
// before its range check.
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

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The scheme in lower case when this client speaks it, else empty.
std::string KnownScheme(const std::string& text, size_t schemeLength) {
    // The length counts the colon, hence the minus one: "HTTP:" has length 5 and gives "http".
    const std::string scheme = CStringUtil::ToLower(text.substr(0, schemeLength - 1));
    return scheme == kHttpScheme || scheme == kHttpsScheme ? scheme : std::string();
}

uint16_t DefaultPort(const std::string& scheme) {
    return scheme == kHttpsScheme ? kDefaultHttpsPort : kDefaultHttpPort;
}

// `at` must not exceed the text's size, or compare throws; a SchemeLength result never does.
bool StartsWithSlashes(const std::string& text, size_t at) {
    return text.compare(at, 2, "//") == 0;
}

// The fragment dropped; spaces and non-ASCII bytes percent-encoded.
std::string CleanLocation(const std::string& location) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string clean;
    for (char c : location.substr(0, location.find('#'))) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // A "%" passes through unchanged, so escapes already present are not encoded twice. The
        // byte 0xC3 becomes "%C3".
        if (byte == ' ' || byte > 0x7F) {
            clean += '%';
            clean += kHex[byte >> 4];
            clean += kHex[byte & 15];
        } else {
            clean += c;
        }
    }
    return clean;
}

}  // namespace

size_t SchemeLength(const std::string& text) {
    if (text.empty() || !IsAlpha(text[0])) {
        return 0;
    }
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') {
            return i + 1;
        }
        if (!IsAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return 0;
        }
    }
    return 0;
}

bool SplitUrl(const std::string& url, CUrlParts& parts) {
    std::string rest = url;
    std::string scheme = kHttpScheme;
    const size_t schemeLength = SchemeLength(url);
    // Without "//" after it, "host:port/..." only looks like a scheme.
    if (schemeLength != 0 && StartsWithSlashes(url, schemeLength)) {
        scheme = KnownScheme(url, schemeLength);
        if (scheme.empty()) {
            return false;
        }
        rest = url.substr(schemeLength + 2);
    }
    const size_t slash = rest.find_first_of("/?");
    std::string hostPort = rest.substr(0, slash);
    // Only the text before the first "/" or "?" is searched, so an "@" in a path or query is
    // accepted.
    if (hostPort.find('@') != std::string::npos) {
        return false;
    }
    // From here `parts` is overwritten, though a bad port can still return false; use it only
    // after true.
    parts.scheme = scheme;
    parts.path = slash == std::string::npos ? "/" : rest.substr(slash);
    // "example.com?q=1" gets the path "/?q=1", which keeps the leading slash ResolveLocation
    // relies on.
    if (parts.path[0] == '?') {
        parts.path.insert(0, "/");
    }
    parts.port = DefaultPort(scheme);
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
    if (parts.port == DefaultPort(parts.scheme)) {
        return parts.host;
    }
    return parts.host + ":" + std::to_string(parts.port);
}

bool ResolveLocation(const CUrlParts& current, const std::string& location, std::string& target,
                     std::string& reason) {
    // Must come first: CleanLocation encodes spaces and high bytes but lets control bytes through.
    if (CStringUtil::HasControlBytes(location)) {
        reason = "control bytes in the location";
        return false;
    }
    const std::string clean = CleanLocation(location);
    const size_t schemeLength = SchemeLength(clean);
    // Stricter than SplitUrl: "host:8080/x" is refused here, since "host:" reads as an unknown
    // scheme.
    if (schemeLength != 0) {
        if (KnownScheme(clean, schemeLength).empty() || !StartsWithSlashes(clean, schemeLength)) {
            reason = "a scheme this client does not speak";
            return false;
        }
        target = clean;
    } else if (StartsWithSlashes(clean, 0)) {
        target = current.scheme + ":" + clean;
    } else {
        const std::string base = current.scheme + "://" + HostLine(current);
        // A relative path replaces the last segment of the current path; the
        // query never takes part in that.
        const std::string path = current.path.substr(0, current.path.find('?'));
        if (!clean.empty() && clean[0] == '/') {
            target = base + clean;
        } else if (!clean.empty() && clean[0] == '?') {
            target = base + path + clean;
        } else {
            // With "/a/b?x=/c" as the current path, "d" gives "/a/d"; had the query stayed, rfind
            // would have found the slash inside it.
            target = base + path.substr(0, path.rfind('/') + 1) + clean;
        }
    }
    // Only the verdict counts, the parts are dropped. `target` is already set when this fails.
    CUrlParts parts;
    if (!SplitUrl(target, parts)) {
        reason = "user information or a bad port in the location";
        return false;
    }
    return true;
}

bool IsLoopbackHost(const std::string& host) {
    const std::string lower = CStringUtil::ToLower(host);
    if (lower == "localhost" || lower == "::1" || lower == "[::1]") {
        return true;
    }
    if (lower.compare(0, 4, "127.") != 0) {
        return false;
    }
    // A dotted IPv4 literal in 127.0.0.0/8, not a name such as "127.example".
    int dots = 0;
    for (char c : lower) {
        if (c == '.') {
            ++dots;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    // Short forms such as "127.1" give false, so TravelsInClear treats them as remote.
    return dots == 3;
}

bool TravelsInClear(const CUrlParts& parts) {
    return parts.scheme == kHttpScheme && !IsLoopbackHost(parts.host);
}

bool SameOrigin(const CUrlParts& a, const CUrlParts& b) {
    return a.scheme == b.scheme && a.port == b.port &&
           CStringUtil::ToLower(a.host) == CStringUtil::ToLower(b.host);
}

// Unlike HostLine, this writes the default port too, so hosts that SameOrigin equates share one
// key.
std::string OriginKey(const CUrlParts& parts) {
    return parts.scheme + "://" + CStringUtil::ToLower(parts.host) + ":" +
           std::to_string(parts.port);
}
