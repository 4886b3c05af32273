#include "net/net_client.h"

#include <vector>

std::map<AddressCacheKey, platform::SocketAddress> addressCache;

bool StartNetworking() {
    return platform::SocketsStartup();
}

void StopNetworking() {
    platform::SocketsCleanup();
    addressCache.clear();
}

CNetClient::~CNetClient() {
    Close();
}

void CNetClient::Close() {
    if (socket != platform::kInvalidSocket) {
        platform::CloseSocket(socket);
    }
    socket = platform::kInvalidSocket;
}

bool CNetClient::ConnectTo(const platform::SocketAddress& address) {
    socket = platform::OpenSocket(address.family, address.socketType, address.protocol);
    if (socket == platform::kInvalidSocket) {
        return false;
    }
    if (!platform::ConnectSocket(socket, address)) {
        Close();
        return false;
    }
    return true;
}

bool CNetClient::Connect(const std::string& host, uint16_t port) {
    Close();
    const AddressCacheKey key(host, std::to_string(port));

    const auto cached = addressCache.find(key);
    if (cached != addressCache.end() && ConnectTo(cached->second)) {
        return true;
    }

    // The cached address (if any) has stopped answering: resolve afresh and
    // remember whichever address accepts.
    std::vector<platform::SocketAddress> resolved;
    if (!platform::ResolveStreamAddresses(key.first, key.second, resolved)) {
        return false;
    }
    for (platform::SocketAddress& address : resolved) {
        if (ConnectTo(address)) {
            addressCache[key] = std::move(address);
            break;
        }
    }
    return IsConnected();
}

int32_t CNetClient::Send(const void* data, int32_t length) {
    return platform::SendBytes(socket, data, length);
}

bool CNetClient::SendAll(const void* data, int32_t& length) {
    if (length <= 0) {
        length = 0;
        return true;
    }
    const char* bytes = static_cast<const char*>(data);
    int32_t sent = 0;
    bool ok = true;
    while (sent < length) {
        const int32_t n = Send(bytes + sent, length - sent);
        if (n <= 0) {  // a blocking send accepts at least one byte or fails
            ok = false;
            break;
        }
        sent += n;
    }
    length = sent;
    return ok;
}

int32_t CNetClient::Receive(void* buffer, int32_t size) {
    return platform::ReceiveBytes(socket, buffer, size);
}
