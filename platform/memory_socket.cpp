// The client side of platform/socket.h over CMemoryNetwork. Handles are
// indices into the script (plus one); addresses carry "host:port" so each
// connection records where the client meant to go.
#include "platform/memory_socket.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/socket.h"

namespace {

// A misuse of the binding, as a fuzz target reports a broken property.
void Require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

// Handles are never reused within a run, so any use of a closed one is
// caught.
struct CHandleState {
    // Index into the network's script. OpenSocket sets it to SIZE_MAX, which ConnectionOf turns
    // into null until a connect attempt claims an entry.
    size_t connection = 0;
    bool open = false;
    size_t event = 0;   // the event in progress
    size_t offset = 0;  // bytes of a packet already delivered
};

std::vector<CHandleState>& Handles() {
    static std::vector<CHandleState> handles;
    return handles;
}

// Takes the handle back to its entry: handle 1 is index 0. Zero, negative, too large or closed
// handles abort here, so callers need no check of their own. The reference points into the vector,
// so it must not be kept across OpenSocket, whose push_back may move the entries.
CHandleState& StateOf(platform::SocketHandle handle) {
    Require(handle >= 1 && static_cast<size_t>(handle) <= Handles().size(),
            "a socket handle the binding gave out");
    CHandleState& state = Handles()[static_cast<size_t>(handle) - 1];
    Require(state.open, "no use of a closed socket");
    return state;
}

// Null while the handle has claimed no script entry; CloseSocket accepts that, while sends and
// receives abort on it.
CScriptedConnection* ConnectionOf(CHandleState& state) {
    CMemoryNetwork& network = MemoryNetwork();
    return state.connection < network.connections.size() ? &network.connections[state.connection]
                                                         : nullptr;
}

}  // namespace

CMemoryNetwork& MemoryNetwork() {
    static CMemoryNetwork network;
    return network;
}

namespace platform {

bool SocketsStartup() {
    return true;
}

void SocketsCleanup() {
    // Forgets every handle, so numbering starts at 1 again. The scripted network and its records
    // stay as they are.
    Handles().clear();
}

// No lookup takes place: any host resolves to one address holding its text, appended to what `out`
// already has.
bool ResolveStreamAddresses(const std::string& host, const std::string& port,
                            std::vector<SocketAddress>& out) {
    SocketAddress address;
    address.family = 1;
    const std::string text = host + ":" + port;
    address.address.assign(text.begin(), text.end());
    out.push_back(address);
    return true;
}

SocketHandle OpenSocket(int, int, int) {
    CHandleState state;
    state.connection = SIZE_MAX;
    state.open = true;
    Handles().push_back(state);
    return static_cast<SocketHandle>(Handles().size());
}

// Nothing in memory waits, so a raise is seen by the flag alone: the
// wake-up ends are never opened.
CancelSignal::~CancelSignal() = default;

// Both ends stay invalid, so WakeHandle has no socket to offer and Raise only sets the flag.
void CancelSignal::Open() const {
    readEnd = kInvalidSocket;
    writeEnd = kInvalidSocket;
}

SocketHandle CancelSignal::WakeHandle() const {
    Open();
    return readEnd;
}

void CancelSignal::Raise() {
    raised.store(true);
}

void CancelSignal::Clear() {
    raised.store(false);
}

// Takes the next script entry and records the target before looking at the outcome, so refused and
// timed-out attempts use up an entry and are recorded too. With no entry left, the handle keeps
// its earlier state.
ConnectResult ConnectSocket(SocketHandle handle, const SocketAddress& address, int,
                            const CancelSignal*) {
    CHandleState& state = StateOf(handle);
    CMemoryNetwork& network = MemoryNetwork();
    if (network.nextConnection >= network.connections.size()) {
        return ConnectResult::kRefused;  // no server left
    }
    state.connection = network.nextConnection++;
    CScriptedConnection& connection = network.connections[state.connection];
    connection.attempted = true;
    const std::string text(address.address.begin(), address.address.end());
    // The last colon divides host and port, since an IPv6 host has colons itself: "::1:443" gives
    // "::1" and 443.
    const size_t colon = text.rfind(':');
    connection.host = text.substr(0, colon);
    connection.port = static_cast<uint16_t>(std::atoi(text.c_str() + colon + 1));
    switch (connection.connect) {
        case CScriptedConnection::EConnect::kAccept:
            return ConnectResult::kConnected;
        case CScriptedConnection::EConnect::kRefuse:
            return ConnectResult::kRefused;
        case CScriptedConnection::EConnect::kTimeOut:
            return ConnectResult::kTimedOut;
    }
    return ConnectResult::kFailed;
}

void CloseSocket(SocketHandle handle) {
    CHandleState& state = StateOf(handle);
    if (CScriptedConnection* connection = ConnectionOf(state)) {
        connection->closedByClient = true;
    }
    // The entry stays in the vector, marked closed, so a second close or a later transfer aborts
    // in StateOf.
    state.open = false;
}

int SendBytes(SocketHandle handle, const void* data, int length, int, const CancelSignal*) {
    CHandleState& state = StateOf(handle);
    CScriptedConnection* connection = ConnectionOf(state);
    Require(connection != nullptr && length > 0, "sends go to a connected socket");
    // Only the event in progress counts: a reset that still has an undelivered packet before it
    // does not fail the send.
    if (state.event < connection->events.size() &&
        connection->events[state.event].kind == CScriptEvent::EKind::kReset) {
        return kSocketError;
    }
    // Short sends make the client loop: with a limit of 4, 10 bytes go as 4, 4 and 2. A limit of 0
    // or less counts as 1, so a send always makes progress.
    const int taken = std::min(length, std::max(connection->sendLimit, 1));
    connection->written.append(static_cast<const char*>(data), static_cast<size_t>(taken));
    return taken;
}

int ReceiveBytes(SocketHandle handle, void* buffer, int size, int, const CancelSignal*) {
    CHandleState& state = StateOf(handle);
    CScriptedConnection* connection = ConnectionOf(state);
    Require(connection != nullptr && size > 0, "receives ask a connected socket for bytes");
    // Counted before the comparison, so the call numbered kMaxReceivesPerConnection still passes
    // and the next one aborts.
    Require(++connection->receiveCalls <= kMaxReceivesPerConnection,
            "the client gives up on a server with nothing more to say");
    // Stays the result for a stall event and for a script that has run out, as neither sets
    // another.
    int result = kSocketTimedOut;
    while (state.event < connection->events.size()) {
        const CScriptEvent& event = connection->events[state.event];
        if (event.kind == CScriptEvent::EKind::kClose) {
            result = 0;
        } else if (event.kind == CScriptEvent::EKind::kReset) {
            result = kSocketError;
        } else if (event.kind == CScriptEvent::EKind::kPacket) {
            // A used-up packet is left behind only on the next receive. With "abcde" and a size of
            // 3, calls return 3, then 2, and the third moves on to the next event.
            if (state.offset == event.bytes.size()) {
                ++state.event;  // packets without bytes are skipped
                state.offset = 0;
                continue;
            }
            const size_t count =
                std::min(static_cast<size_t>(size), event.bytes.size() - state.offset);
            std::memcpy(buffer, event.bytes.data() + state.offset, count);
            state.offset += count;
            result = static_cast<int>(count);
            connection->received.append(static_cast<const char*>(buffer), count);
        }
        // Close, reset and stall do not advance the event, so later receives meet the same one
        // again.
        break;
    }
    connection->lastReceive = result;
    MemoryNetwork().lastReceive = result;
    return result;
}

}  // namespace platform
