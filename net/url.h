// Splitting an http URL into the parts a request needs, and resolving a
// redirect target against the URL that was redirected.
#pragma once

#include <cstdint>
#include <string>

struct CUrlParts {
    std::string host;    // without the port
    uint16_t port = 80;  // from the URL, else the http default
    std::string path;    // from the first "/", query included; "/" when none
};

constexpr uint16_t kDefaultHttpPort = 80;

// Removes a leading "http://", splits host from path at the first "/" and
// a ":port" from the host. False when the port is not a number from 1 to
// 65535 (an "https:" scheme left in the host text ends up here).
bool SplitUrl(const std::string& url, CUrlParts& parts);

// The text of the Host line: the host, with ":port" unless it is 80.
std::string HostLine(const CUrlParts& parts);

// Turns a Location value into a URL: absolute URLs stay as they are; a
// scheme-relative one gets "http:"; a path is placed on the current host
// and port, a relative path beside the current path's last segment.
std::string ResolveLocation(const CUrlParts& current, const std::string& location);

// Same host (letter case ignored) and same port.
bool SameOrigin(const CUrlParts& a, const CUrlParts& b);
