// Copies a resolver's address list into owned SocketAddress values. Shared
// by the socket bindings: BSD sockets and Winsock have the same addrinfo
// fields under different headers, so this is a template over the entry type.
#pragma once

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

}  // namespace platform
