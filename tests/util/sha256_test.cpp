#include "util/sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "oracle.h"

namespace {

std::string Sha256Hex(const std::string& message) {
    CSHA256 sha;
    sha.HashString(message);
    return sha.HexDigest();
}

// Expected digests: the FIPS 180-4 example messages (NIST's published
// SHA-256 examples).
TEST(Sha256, FipsExamples) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256Hex("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmno"
                        "pjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"),
              "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
    EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// 55 bytes pad into one block; 56 and 64 need a second one. Each length
// around the block boundaries is checked against OpenSSL.
TEST(Sha256, PaddingBoundaries) {
    for (size_t n : {0, 1, 54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129}) {
        const std::string message(n, 'x');
        EXPECT_EQ(Sha256Hex(message), OracleSha256Hex(message)) << n << " bytes";
    }
}

TEST(Sha256, DigestBytesMatchHex) {
    CSHA256 sha;
    sha.HashString("abc");
    const std::unique_ptr<uint8_t[]> digest = sha.Digest();
    EXPECT_EQ(LowerHex(digest.get(), CSHA256::kDigestSize), sha.HexDigest());
}

// Random messages, fed in random pieces, against OpenSSL; every fourth
// comparison reuses the context with Init. Over this many digests, hash
// words with leading zero bits occur, so the fixed 64-digit form is covered.
TEST(Sha256, RandomMessagesInPiecesMatchOpenSsl) {
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<size_t> length(0, 3000);
    CSHA256 reused;
    for (int round = 0; round < 400; ++round) {
        const std::string message = RandomBytes(rng, length(rng));
        CSHA256 fresh;
        CSHA256& sha = round % 4 == 0 ? reused : fresh;
        sha.Init();
        size_t done = 0;
        while (done < message.size()) {
            std::uniform_int_distribution<size_t> piece(
                0, std::min<size_t>(200, message.size() - done));
            const size_t n = piece(rng);
            sha.Update(reinterpret_cast<const uint8_t*>(message.data()) + done,
                       static_cast<int32_t>(n));
            done += n;
        }
        sha.Final();
        ASSERT_EQ(sha.HexDigest(), OracleSha256Hex(message)) << message.size() << " bytes";
    }
}

TEST(Sha256, ByteByByteEqualsAtOnce) {
    const std::string message = "The quick brown fox jumps over the lazy dog, twice and again.";
    CSHA256 sha;
    sha.Init();
    for (char c : message) {
        const uint8_t byte = static_cast<uint8_t>(c);
        sha.Update(&byte, 1);
    }
    sha.Final();
    EXPECT_EQ(sha.HexDigest(), Sha256Hex(message));
}

TEST(Sha256, InitAfterFinalHashesIndependently) {
    CSHA256 sha;
    sha.HashString("first message");
    sha.HashString("abc");
    EXPECT_EQ(sha.HexDigest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, NegativeLengthAbsorbsNothing) {
    CSHA256 sha;
    sha.Init();
    const uint8_t byte = 'a';
    sha.Update(&byte, -1);
    sha.Final();
    EXPECT_EQ(sha.HexDigest(), Sha256Hex(""));
}

}  // namespace
