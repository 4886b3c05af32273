// The fronts (reverse proxies, load balancers) whose word on the client's
// address the server takes. A request from one of them names its client in
// X-Forwarded-For, each proxy on the way appending the address it was
// reached from; only the right-most entries were written by proxies we
// trust, so the client is the right-most entry that is not one of them.
// Anything else a client put in the header is never read. A request from
// any other peer is keyed by the peer's own address, whatever it sends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The address as the server keys its clients: the canonical text of the
// IPv4 or IPv6 address, an IPv4-mapped IPv6 one written as the IPv4 it maps,
// so that one client is one key however it was reached. Empty for text that
// is not an IP address (names, ports, brackets and zone ids are not).
std::string NormalAddress(std::string_view text);

class CTrustedProxies {
  public:
    // The entries of X-Forwarded-For read from the right, at most; a chain
    // of trusted proxies longer than this leaves the peer's address.
    static constexpr size_t kMaxHops = 16;
    // One entry, spaces around it included: far more than the longest
    // address text, and the bound on what one entry costs to read.
    static constexpr size_t kMaxEntryBytes = 64;

    // Trusts "ADDRESS" or the range "ADDRESS/BITS", IPv4 or IPv6. False for
    // anything else.
    bool Add(const std::string& text);
    bool Empty() const { return ranges.empty(); }
    // Whether `address` (as NormalAddress gives it) is a trusted proxy.
    bool Contains(std::string_view address) const;
    // The client of a request whose connection comes from `peer`, carrying
    // `forwardedFor`: every X-Forwarded-For field of the request in order,
    // joined by commas (empty when there is none). From a peer that is not
    // trusted, or when the header is empty, has a malformed entry before the
    // first untrusted one from the right, or holds only trusted ones: the peer.
    std::string ClientAddress(const std::string& peer, std::string_view forwardedFor) const;
    // The trusted ranges as given, comma-separated, for the log.
    std::string Describe() const;

  private:
    struct SRange {
        // IPv4 as IPv4-mapped IPv6, so that one comparison serves both.
        std::array<uint8_t, 16> bytes;
        int bits;
        std::string text;
    };
    std::vector<SRange> ranges;
};
