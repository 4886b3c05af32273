// SHA-256 as defined in FIPS 180-4, fed incrementally.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CSHA256 {
  public:
    static constexpr int kBlockSize = 64;
    static constexpr int kDigestSize = 32;

    CSHA256();
    CSHA256(const CSHA256&) = delete;
    CSHA256& operator=(const CSHA256&) = delete;

    // Starts a new message; a context is reused by calling Init again.
    void Init();
    // Absorbs `length` bytes; a negative length absorbs nothing.
    void Update(const uint8_t* bytes, int32_t length);
    // Absorbs all bytes of a narrow string, however long.
    void Update(const std::string& text);
    // Appends padding and length; afterwards the state holds the digest.
    void Final();
    // The compression function on one 64-byte block.
    void Transform(const uint8_t* block);

    // The 32 digest bytes, in a new array the caller owns.
    std::unique_ptr<uint8_t[]> Digest() const;
    // The digest as 64 lowercase hexadecimal digits.
    std::string HexDigest() const;

    void HashString(const std::string& text);
    void HashBuffer(const uint8_t* bytes, int32_t length);

  private:
    uint32_t hashState[8];
    uint32_t byteCount[2];  // bytes compressed so far: low half, high half
    std::unique_ptr<uint8_t[]> blockBuffer;
    int32_t buffered;

    void AddToByteCount(uint32_t n);
};
