// SplitUrl on arbitrary text, and ResolveLocation of an arbitrary Location
// against a URL the caller could have passed: a resolved target never holds
// control bytes, spaces or a fragment, and it always splits.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "net/url.h"
#include "oracle_text.h"

namespace {

// What a request line must never carry from a server: control bytes, a
// space (it would end the target) or a fragment.
bool FitsARequestLine(const std::string& text) {
    for (char c : text) {
        if (IsControlByte(c) || c == ' ' || c == '#') {
            return false;
        }
    }
    return true;
}

void CheckParts(const CUrlParts& parts) {
    Require(parts.scheme == "http" || parts.scheme == "https", "the schemes are http and https");
    Require(parts.port != 0, "a port is never 0");
    Require(HostLine(parts).find(':') != std::string::npos ||
                parts.port == (parts.scheme == "https" ? kDefaultHttpsPort : kDefaultHttpPort),
            "the Host line leaves out only the scheme's own default port");
    Require(!parts.path.empty() && parts.path[0] == '/', "a path starts with a slash");
    Require(parts.host.find_first_of("/?@") == std::string::npos,
            "a host holds no path, query or user information");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string url = input.ConsumeRandomLengthString(256);
    const std::string location = input.ConsumeRemainingBytesAsString();

    CUrlParts current;
    if (!SplitUrl(url, current)) {
        return 0;
    }
    CheckParts(current);
    // The caller's own URL is trusted; what the server sends is not.
    if (!FitsARequestLine(url)) {
        return 0;
    }
    std::string target;
    std::string reason;
    if (!ResolveLocation(current, location, target, reason)) {
        Require(!reason.empty(), "a refused location says why");
        return 0;
    }
    Require(FitsARequestLine(target), "a target holds no control bytes, spaces or fragment");
    CUrlParts next;
    Require(SplitUrl(target, next), "a resolved target splits");
    CheckParts(next);
    Require(FitsARequestLine(next.path) && FitsARequestLine(next.host),
            "the next request line and Host line stay clean");
    return 0;
}
