#include "apiserver/http/trusted_proxies.h"

#include <boost/asio/ip/address.hpp>

namespace {

namespace ip = boost::asio::ip;

constexpr int kIpv4Bits = 32;
constexpr int kIpv6Bits = 128;
constexpr int kBitsPerByte = 8;
// "/128" at most.
constexpr size_t kMaxPrefixDigits = 3;

// False for text that is not an IP address; a zone id ("fe80::1%eth0")
// names an interface of the sender's, not an address of ours.
bool ParseIp(std::string_view text, ip::address& out) {
    if (text.empty() || text.find('%') != std::string_view::npos) {
        return false;
    }
    boost::system::error_code ec;
    out = ip::make_address(std::string(text), ec);
    if (ec) {
        return false;
    }
    if (out.is_v6() && out.to_v6().is_v4_mapped()) {
        out = ip::make_address_v4(ip::v4_mapped, out.to_v6());
    }
    return true;
}

std::array<uint8_t, 16> MappedBytes(const ip::address& address) {
    if (address.is_v4()) {
        return ip::make_address_v6(ip::v4_mapped, address.to_v4()).to_bytes();
    }
    return address.to_v6().to_bytes();
}

bool SamePrefix(const std::array<uint8_t, 16>& a, const std::array<uint8_t, 16>& b, int bits) {
    for (size_t i = 0; bits > 0; ++i, bits -= kBitsPerByte) {
        const int mask = bits >= kBitsPerByte ? 0xff : (0xff << (kBitsPerByte - bits)) & 0xff;
        if ((a[i] & mask) != (b[i] & mask)) {
            return false;
        }
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    const char* const kSpace = " \t";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return std::string_view();
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::string NormalAddress(std::string_view text) {
    ip::address address;
    return ParseIp(text, address) ? address.to_string() : std::string();
}

bool CTrustedProxies::Add(const std::string& text) {
    const size_t slash = text.find('/');
    ip::address address;
    if (!ParseIp(std::string_view(text).substr(0, slash), address)) {
        return false;
    }
    const int familyBits = address.is_v4() ? kIpv4Bits : kIpv6Bits;
    int bits = familyBits;
    if (slash != std::string::npos) {
        const std::string digits = text.substr(slash + 1);
        if (digits.empty() || digits.size() > kMaxPrefixDigits ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        bits = std::stoi(digits);
        if (bits > familyBits) {
            return false;
        }
    }
    ranges.push_back({MappedBytes(address), bits + (kIpv6Bits - familyBits), text});
    return true;
}

bool CTrustedProxies::Contains(std::string_view address) const {
    ip::address parsed;
    if (!ParseIp(address, parsed)) {
        return false;
    }
    const std::array<uint8_t, 16> bytes = MappedBytes(parsed);
    for (const SRange& range : ranges) {
        if (SamePrefix(bytes, range.bytes, range.bits)) {
            return true;
        }
    }
    return false;
}

std::string CTrustedProxies::ClientAddress(const std::string& peer,
                                           std::string_view forwardedFor) const {
    if (!Contains(peer)) {
        return peer;
    }
    // Entry by entry from the right, each found by looking back for its
    // comma no further than an entry may be long.
    size_t end = forwardedFor.size();
    for (size_t hop = 0; hop < kMaxHops; ++hop) {
        size_t begin = end;
        while (begin > 0 && forwardedFor[begin - 1] != ',') {
            if (end - --begin > kMaxEntryBytes) {
                return peer;
            }
        }
        const std::string address = NormalAddress(Trimmed(forwardedFor.substr(begin, end - begin)));
        if (address.empty()) {
            return peer;
        }
        if (!Contains(address)) {
            return address;
        }
        if (begin == 0) {
            return peer;
        }
        end = begin - 1;
    }
    return peer;
}

std::string CTrustedProxies::Describe() const {
    std::string text;
    for (const SRange& range : ranges) {
        text += (text.empty() ? "" : ", ") + range.text;
    }
    return text;
}
