// Splitting an http or https URL into the parts a request needs, and
// resolving a redirect target against the URL that was redirected.
#pragma once

#include <cstdint>
#include <string>

struct CUrlParts {
    std::string scheme = "http";  // "http" or "https"
    std::string host;             // without the port
    uint16_t port = 80;           // from the URL, else the scheme's default
    std::string path;             // from the first "/", query included; "/" when none
};

constexpr uint16_t kDefaultHttpPort = 80;
constexpr uint16_t kDefaultHttpsPort = 443;

// Length of a scheme and its colon at the very start of `text` ("http:" is
// 5), or 0 when the text does not start with one (RFC 3986 section 3.1).
size_t SchemeLength(const std::string& text);

// Splits "http://host:port/path" or "https://..." (a URL without a scheme
// is http). False when another scheme is named, when the authority holds user information
// ("user:password@"), or when the port is not a number from 1 to 65535.
bool SplitUrl(const std::string& url, CUrlParts& parts);

// The text of the Host line: the host, with ":port" unless it is the
// scheme's default port.
std::string HostLine(const CUrlParts& parts);

// Turns a Location value into a URL to follow, as a browser does: the
// fragment is dropped, spaces and bytes above 0x7F are percent-encoded; an
// absolute URL stays as it is; a scheme-relative one gets the current
// scheme; a path is placed on the current host and port, a relative path
// beside the current path's last segment. False, with `reason` set, when the
// value cannot be followed: control bytes (which would end up in the next
// request), a scheme other than http and https, or user information.
bool ResolveLocation(const CUrlParts& current, const std::string& location, std::string& target,
                     std::string& reason);

// Whether the host names this machine's loopback interface ("localhost",
// 127.0.0.0/8, "::1"), judged from the text alone.
bool IsLoopbackHost(const std::string& host);
// Whether what is sent to the URL can be read on the way: plain http to a
// host other than this machine.
bool TravelsInClear(const CUrlParts& parts);

// Same scheme, same host (letter case ignored) and same port.
bool SameOrigin(const CUrlParts& a, const CUrlParts& b);
// The origin as one text ("http://host:port", host in lower case), the key
// under which cookies are kept.
std::string OriginKey(const CUrlParts& parts);
