/*
 * Computes SHA-256 over a message that may arrive in pieces of any size. Init sets the starting
 * state, Update compresses each full 64-byte block and buffers the remainder, and Final pads the
 * message through that same Update. The digest getters only read the state, so they must come
 * after Final and before the next Init. Between calls the buffer holds 0 to 63 bytes, and the byte
 * count covers compressed blocks only.
 */
#include "util/sha256.h"

#include <algorithm>
#include <cstring>

#include "util/hex.h"

namespace {

// FIPS 180-4, section 4.2.2.
const uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// FIPS 180-4, section 5.3.3.
const uint32_t kInitialHash[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// Here n must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined; the callers
// below use 2 to 25.
inline uint32_t Rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}
// Takes each bit from y where x has a 1 and from z where it has a 0.
inline uint32_t Ch(uint32_t x, uint32_t y, uint32_t z) {
    return (x & y) ^ (~x & z);
}
// Each result bit is the value that at least two of the three inputs share.
inline uint32_t Maj(uint32_t x, uint32_t y, uint32_t z) {
    return (x & y) ^ (x & z) ^ (y & z);
}
inline uint32_t BigSigma0(uint32_t x) {
    return Rotr(x, 2) ^ Rotr(x, 13) ^ Rotr(x, 22);
}
inline uint32_t BigSigma1(uint32_t x) {
    return Rotr(x, 6) ^ Rotr(x, 11) ^ Rotr(x, 25);
}
// The last term is a plain shift, not a rotation as in the two big sigmas; the same holds for
// SmallSigma1.
inline uint32_t SmallSigma0(uint32_t x) {
    return Rotr(x, 7) ^ Rotr(x, 18) ^ (x >> 3);
}
inline uint32_t SmallSigma1(uint32_t x) {
    return Rotr(x, 17) ^ Rotr(x, 19) ^ (x >> 10);
}

// Assembling the word byte by byte gives the same result whatever the byte order of the machine.
inline uint32_t LoadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

CSHA256::CSHA256() {
    Init();
}

void CSHA256::Init() {
    byteCount[0] = 0;
    byteCount[1] = 0;
    std::memcpy(hashState, kInitialHash, sizeof hashState);
    // The buffer is allocated once and kept when the context is reused.
    if (!blockBuffer) {
        blockBuffer.reset(new uint8_t[kBlockSize]);
    }
    buffered = 0;
}

void CSHA256::AddToByteCount(uint32_t n) {
    const uint32_t low = byteCount[0] + n;
    // An unsigned sum smaller than its operand has wrapped: 0xFFFFFFC0 + 64 gives 0, and the carry
    // goes into the high half.
    if (low < byteCount[0]) {
        ++byteCount[1];
    }
    byteCount[0] = low;
}

void CSHA256::Update(const uint8_t* bytes, int32_t length) {
    if (length <= 0) {
        return;
    }
    size_t left = static_cast<size_t>(length);

    // Completes a partly filled block first. With 60 bytes buffered and 10 arriving, 4 fill the
    // block, it is compressed, and 6 remain for the code below.
    if (buffered > 0 && buffered + left >= kBlockSize) {
        const size_t fill = kBlockSize - buffered;
        std::memcpy(blockBuffer.get() + buffered, bytes, fill);
        Transform(blockBuffer.get());
        AddToByteCount(kBlockSize);
        buffered = 0;
        bytes += fill;
        left -= fill;
    }
    // Whole blocks are compressed straight from the input, without a copy;
    // the rest waits in the buffer for the next call.
    while (left >= kBlockSize) {
        Transform(bytes);
        AddToByteCount(kBlockSize);
        bytes += kBlockSize;
        left -= kBlockSize;
    }
    if (left > 0) {
        // If the block above was not completed, buffered is still nonzero and the new bytes go
        // after the old ones.
        std::memcpy(blockBuffer.get() + buffered, bytes, left);
        buffered += static_cast<int32_t>(left);
    }
}

void CSHA256::Final() {
    // The length must be taken before the padding is fed in, because Update changes both the count
    // and buffered.
    const uint64_t messageBytes =
        ((uint64_t{byteCount[1]} << 32) | byteCount[0]) + static_cast<uint64_t>(buffered);
    const uint64_t messageBits = messageBytes * 8;

    // 0x80, zeros up to 56 mod 64, then the bit length: 9 to 72 bytes.
    uint8_t padding[72] = {0x80};
    // A 3-byte message gets 52 zeros, so 3 + 1 + 52 + 8 = 64. With 56 bytes the length no longer
    // fits in the block: 63 zeros follow and the total is 128. The unsigned subtraction may wrap,
    // but adding 64 brings it back.
    const size_t zeros = (55 - messageBytes % 64 + 64) % 64;
    size_t n = 1 + zeros;
    for (int shift = 56; shift >= 0; shift -= 8) {
        padding[n++] = static_cast<uint8_t>(messageBits >> shift);
    }
    // The padded total is a multiple of 64, so this call compresses the last block and leaves the
    // buffer empty.
    Update(padding, static_cast<int32_t>(n));
}

// Leaves the byte count alone; Update adds to it after each call.
void CSHA256::Transform(const uint8_t* block) {
    uint32_t w[64];
    for (int t = 0; t < 16; ++t) {
        w[t] = LoadBigEndian32(block + 4 * t);
    }
    for (int t = 16; t < 64; ++t) {
        w[t] = SmallSigma1(w[t - 2]) + w[t - 7] + SmallSigma0(w[t - 15]) + w[t - 16];
    }

    uint32_t a = hashState[0], b = hashState[1], c = hashState[2], d = hashState[3];
    uint32_t e = hashState[4], f = hashState[5], g = hashState[6], h = hashState[7];
    for (int t = 0; t < 64; ++t) {
        const uint32_t t1 = h + BigSigma1(e) + Ch(e, f, g) + kRoundConstants[t] + w[t];
        const uint32_t t2 = BigSigma0(a) + Maj(a, b, c);
        // The shift runs from h back to a so that each variable takes its neighbour's old value;
        // t1 and t2 are computed before anything moves.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The block's result is added to the previous state, which chains the blocks together. Sums
    // wrap modulo 2^32, as the algorithm requires.
    hashState[0] += a;
    hashState[1] += b;
    hashState[2] += c;
    hashState[3] += d;
    hashState[4] += e;
    hashState[5] += f;
    hashState[6] += g;
    hashState[7] += h;
}

std::unique_ptr<uint8_t[]> CSHA256::Digest() const {
    std::unique_ptr<uint8_t[]> digest(new uint8_t[kDigestSize]);
    for (int i = 0; i < 8; ++i) {
        digest[4 * i + 0] = static_cast<uint8_t>(hashState[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(hashState[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(hashState[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(hashState[i]);
    }
    return digest;
}

std::string CSHA256::HexDigest() const {
    std::string hex(2 * kDigestSize, '0');
    for (int i = 0; i < 8; ++i) {
        for (int nibble = 0; nibble < 8; ++nibble) {
            // Nibble 0 is shifted by 28 and nibble 7 by 0, so the high digit of each word comes
            // first.
            hex[8 * i + nibble] = kLowerHexDigits[(hashState[i] >> (28 - 4 * nibble)) & 0xF];
        }
    }
    return hex;
}

void CSHA256::Update(const std::string& text) {
    // The byte count is a signed 32-bit length, so a huge text goes in pieces.
    constexpr size_t kPiece = size_t{1} << 30;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t done = 0; done < text.size(); done += kPiece) {
        const size_t n = std::min(kPiece, text.size() - done);
        Update(bytes + done, static_cast<int32_t>(n));
    }
}

// Init discards any message in progress, and the digest can be read as soon as this returns.
void CSHA256::HashString(const std::string& text) {
    Init();
    Update(text);
    Final();
}

void CSHA256::HashBuffer(const uint8_t* bytes, int32_t length) {
    Init();
    Update(bytes, length);
    Final();
}
