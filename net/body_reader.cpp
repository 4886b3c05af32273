/*
 * Start sets the framing and resets the state, Feed then appends and counts bytes by that framing,
 * and Complete judges the end from the count, the chunk decoder or the close.
 */
#include "net/body_reader.h"

#include <algorithm>

void CBodyReader::Start(const CBodyFraming& bodyFraming) {
    framing = bodyFraming;
    taken = 0;
    closed = false;
    chunks.Clear();
}

size_t CBodyReader::Feed(const char* data, size_t size, std::string& out) {
    size_t used = 0;
    switch (framing.kind) {
        case EBodyFraming::kNone:
        case EBodyFraming::kMalformed:
            break;
        case EBodyFraming::kLength:
            // With length 10 and 8 taken, a 5-byte feed uses 2 and leaves 3 to the caller.
            used = static_cast<size_t>(std::min<int64_t>(Missing(), static_cast<int64_t>(size)));
            out.append(data, used);
            break;
        case EBodyFraming::kChunked:
            used = chunks.Feed(data, size, out);
            break;
        case EBodyFraming::kUntilClose:
            used = closed ? 0 : size;
            out.append(data, used);
            break;
    }
    // Counts input bytes used, which for chunked bodies can differ from those appended.
    taken += static_cast<int64_t>(used);
    return used;
}

// Ends only a body read until close; a length-framed one cut short stays incomplete.
void CBodyReader::PeerClosed() {
    closed = true;
}

bool CBodyReader::Complete() const {
    switch (framing.kind) {
        case EBodyFraming::kNone:
            return true;
        case EBodyFraming::kLength:
            // A length of 0 is complete right after Start.
            return taken >= framing.length;
        case EBodyFraming::kChunked:
            return chunks.Done();
        case EBodyFraming::kUntilClose:
            return closed;
        case EBodyFraming::kMalformed:
            return false;
    }
    return false;
}

bool CBodyReader::Malformed() const {
    return framing.kind == EBodyFraming::kMalformed ||
           (framing.kind == EBodyFraming::kChunked && chunks.Malformed());
}

int64_t CBodyReader::Missing() const {
    return framing.kind == EBodyFraming::kLength ? framing.length - taken : -1;
}
