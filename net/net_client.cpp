#include "net/net_client.h"

#include <vector>

std::map<AddressCacheKey, platform::SocketAddress> addressCache;

namespace {

EHttpFailure ConnectFailure(platform::ConnectResult result) {
    switch (result) {
        case platform::ConnectResult::kRefused:
            return EHttpFailure::kConnectionRefused;
        case platform::ConnectResult::kTimedOut:
            return EHttpFailure::kConnectTimedOut;
        case platform::ConnectResult::kCancelled:
            return EHttpFailure::kCancelled;
        default:
            return EHttpFailure::kConnectFailed;
    }
}

EHttpFailure TlsFailure(platform::TlsResult result) {
    switch (result) {
        case platform::TlsResult::kUntrusted:
            return EHttpFailure::kCertificateUntrusted;
        case platform::TlsResult::kWrongName:
            return EHttpFailure::kCertificateWrongName;
        case platform::TlsResult::kExpired:
            return EHttpFailure::kCertificateExpired;
        case platform::TlsResult::kNotYetValid:
            return EHttpFailure::kCertificateNotYetValid;
        case platform::TlsResult::kTimedOut:
            return EHttpFailure::kNoAnswer;
        case platform::TlsResult::kConnectionLost:
            return EHttpFailure::kConnectionLost;
        case platform::TlsResult::kCaFileUnreadable:
            return EHttpFailure::kCaFileUnreadable;
        case platform::TlsResult::kCancelled:
            return EHttpFailure::kCancelled;
        default:
            return EHttpFailure::kSecureConnectionFailed;
    }
}

bool SameAddress(const platform::SocketAddress& a, const platform::SocketAddress& b) {
    return a.family == b.family && a.address == b.address;
}

}  // namespace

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
    platform::EndTls(tls);
    tls = nullptr;
    if (socket != platform::kInvalidSocket) {
        platform::CloseSocket(socket);
    }
    socket = platform::kInvalidSocket;
}

void CNetClient::Adopt(CNetClient& other) {
    Close();
    socket = other.socket;
    tls = other.tls;
    other.socket = platform::kInvalidSocket;
    other.tls = nullptr;
}

bool CNetClient::MayGoOn() {
    if (cancel != nullptr && cancel->Raised()) {
        failure = EHttpFailure::kCancelled;
        return false;
    }
    if (deadline.Passed()) {
        failure = EHttpFailure::kOutOfTime;
        return false;
    }
    return true;
}

bool CNetClient::StartTls(const std::string& hostName, const std::string& caFile) {
    const int limit = deadline.Clamp(limits.idleMs);
    const platform::TlsResult result =
        platform::StartTls(socket, hostName, caFile, limit, tls, cancel);
    if (result != platform::TlsResult::kEstablished) {
        Close();
        failure = result == platform::TlsResult::kTimedOut && limit != limits.idleMs
                      ? EHttpFailure::kOutOfTime
                      : TlsFailure(result);
        return false;
    }
    return true;
}

platform::ConnectResult CNetClient::ConnectTo(const platform::SocketAddress& address) {
    socket = platform::OpenSocket(address.family, address.socketType, address.protocol);
    if (socket == platform::kInvalidSocket) {
        return platform::ConnectResult::kFailed;
    }
    const int limit = deadline.Clamp(limits.connectMs);
    const bool cutByDeadline = limit != limits.connectMs;
    const platform::ConnectResult result =
        platform::ConnectSocket(socket, address, limit, cancel);
    if (result != platform::ConnectResult::kConnected) {
        Close();
        failure = result == platform::ConnectResult::kTimedOut && cutByDeadline
                      ? EHttpFailure::kOutOfTime
                      : ConnectFailure(result);
    }
    return result;
}

bool CNetClient::Connect(const std::string& host, uint16_t port) {
    Close();
    failure = EHttpFailure::kNone;
    if (!MayGoOn()) {
        return false;
    }
    const AddressCacheKey key(host, std::to_string(port));

    const auto cached = addressCache.find(key);
    const bool haveCached = cached != addressCache.end();
    if (haveCached && ConnectTo(cached->second) == platform::ConnectResult::kConnected) {
        return true;
    }
    if (!MayGoOn()) {
        return false;
    }

    // The cached address (if any) has stopped answering: resolve afresh and
    // remember whichever address accepts. The address that just failed is
    // not waited for a second time.
    std::vector<platform::SocketAddress> resolved;
    if (!platform::ResolveStreamAddresses(key.first, key.second, resolved)) {
        failure = EHttpFailure::kNameNotResolved;
        return false;
    }
    for (platform::SocketAddress& address : resolved) {
        if (haveCached && SameAddress(address, cached->second)) {
            continue;
        }
        if (ConnectTo(address) == platform::ConnectResult::kConnected) {
            addressCache[key] = std::move(address);
            failure = EHttpFailure::kNone;
            return true;
        }
        if (!MayGoOn()) {
            return false;
        }
    }
    if (failure == EHttpFailure::kNone) {
        failure = EHttpFailure::kConnectFailed;  // nothing resolved to try
    }
    return false;
}

int32_t CNetClient::Transferred(int result, bool cutByDeadline) {
    if (result >= 0) {
        return result;
    }
    switch (result) {
        case platform::kSocketCancelled:
            failure = EHttpFailure::kCancelled;
            break;
        case platform::kSocketTimedOut:
            failure = cutByDeadline ? EHttpFailure::kOutOfTime : EHttpFailure::kNoAnswer;
            break;
        default:
            failure = EHttpFailure::kConnectionLost;
            break;
    }
    return -1;
}

int32_t CNetClient::Send(const void* data, int32_t length) {
    const int limit = deadline.Clamp(limits.idleMs);
    const bool cut = limit != limits.idleMs;
    if (tls != nullptr) {
        return Transferred(platform::TlsSend(tls, data, length, limit, cancel), cut);
    }
    return Transferred(platform::SendBytes(socket, data, length, limit, cancel), cut);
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
        if (n <= 0) {  // a send accepts at least one byte or fails
            ok = false;
            break;
        }
        sent += n;
    }
    length = sent;
    return ok;
}

int32_t CNetClient::Receive(void* buffer, int32_t size) {
    const int limit = deadline.Clamp(limits.idleMs);
    const bool cut = limit != limits.idleMs;
    if (tls != nullptr) {
        return Transferred(platform::TlsReceive(tls, buffer, size, limit, cancel), cut);
    }
    return Transferred(platform::ReceiveBytes(socket, buffer, size, limit, cancel), cut);
}
