// Name resolution for both socket bindings: BSD sockets and Winsock have the
// same getaddrinfo, freeaddrinfo and addrinfo under different headers (and
// calling conventions), so this is a template over them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/socket.h"

namespace platform {

template <typename AddressInfo>
void AppendResolvedAddresses(const AddressInfo* list, std::vector<SocketAddress>& out) {
    for (const AddressInfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        SocketAddress copy;
        copy.flags = entry->ai_flags;
        copy.family = entry->ai_family;
        copy.socketType = entry->ai_socktype;
        copy.protocol = entry->ai_protocol;
        if (entry->ai_canonname != nullptr) {
            copy.hasCanonicalName = true;
            copy.canonicalName = entry->ai_canonname;
        }
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(entry->ai_addr);
        copy.address.assign(bytes, bytes + entry->ai_addrlen);
        out.push_back(std::move(copy));
    }
}

// Resolves host and port text for stream sockets of any family with the
// binding's `resolve` (getaddrinfo) and `release` (freeaddrinfo); appends the
// entries to `out` in the resolver's order. False when resolution fails.
template <typename AddressInfo, typename Resolve, typename Release>
bool ResolveStreamAddressesWith(Resolve resolve, Release release, int streamType,
                                const std::string& host, const std::string& port,
                                std::vector<SocketAddress>& out) {
    AddressInfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_socktype = streamType;
    AddressInfo* list = nullptr;
    if (resolve(host.c_str(), port.c_str(), &hints, &list) != 0) {
        return false;
    }
    AppendResolvedAddresses(list, out);
    release(list);
    return true;
}

}  // namespace platform
