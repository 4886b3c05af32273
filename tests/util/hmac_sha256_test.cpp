/*
 * Checks HmacSha256 against published vectors, then against the oracle for key lengths around the
 * 64-byte block and for random pairs. Both functions take the message first and the key second and
 * return lowercase hex, so their results compare as strings. The generators have fixed seeds, so a
 * failure repeats on the next run.
 */
#include "util/hmac_sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "oracle.h"

namespace {

// `n` copies of one byte. Values such as 0xaa do not fit a signed char; the cast keeps their bit
// pattern.
std::string Bytes(size_t n, int value) {
    return std::string(n, static_cast<char>(value));
}

// RFC 4231, test cases 1 to 7.
TEST(HmacSha256, Rfc4231) {
    // 25 bytes counting up from 0x01 to 0x19.
    std::string key4;
    for (int b = 0x01; b <= 0x19; ++b) {
        key4.push_back(static_cast<char>(b));
    }
    struct Case {
        const char* name;
        std::string key;
        std::string data;
        std::string expected;  // test case 5 gives only the first 128 bits
    };
    const Case cases[] = {
        {"1", Bytes(20, 0x0b), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"2", "Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"3", Bytes(20, 0xaa), Bytes(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"4", key4, Bytes(50, 0xcd),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"5", Bytes(20, 0x0c), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
        {"6", Bytes(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"7", Bytes(131, 0xaa),
         "This is a test using a larger than block-size key and a larger than block-size data. "
         "The key needs to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Case& c : cases) {
        const std::string mac = HmacSha256(c.data, c.key);
        // Checked apart from the value, since the comparison below covers only a prefix: case 5
        // has 32 hex digits, and a result cut to that length would pass it.
        ASSERT_EQ(mac.size(), 64u) << "case " << c.name;
        EXPECT_EQ(mac.substr(0, c.expected.size()), c.expected) << "case " << c.name;
    }
}

// Keys of 64 bytes are used as they are, 65 bytes are hashed first; empty
// keys and messages are valid. OpenSSL gives the expected values.
TEST(HmacSha256, KeyAndMessageBoundaries) {
    const struct {
        size_t keyLength;
        size_t messageLength;
    } cases[] = {{0, 0}, {0, 10}, {10, 0}, {27, 100}, {63, 5}, {64, 5}, {65, 5}, {200, 300}};
    // One generator feeds all rows in turn, so adding or resizing a row changes the random bytes
    // of the rows after it.
    std::mt19937 rng(4231);
    for (const auto& c : cases) {
        const std::string key = RandomBytes(rng, c.keyLength);
        const std::string message = RandomBytes(rng, c.messageLength);
        EXPECT_EQ(HmacSha256(message, key), OracleHmacSha256Hex(message, key))
            << "key " << c.keyLength << ", message " << c.messageLength;
    }
}

TEST(HmacSha256, RandomKeysAndMessagesMatchOpenSsl) {
    std::mt19937 rng(2104);
    // Of the 201 possible lengths, 136 lie above 64, so both kinds of key come up often.
    std::uniform_int_distribution<size_t> keyLength(0, 200);
    std::uniform_int_distribution<size_t> messageLength(0, 3000);
    for (int round = 0; round < 300; ++round) {
        const std::string key = RandomBytes(rng, keyLength(rng));
        const std::string message = RandomBytes(rng, messageLength(rng));
        // Stops at the first mismatch instead of reporting up to 300.
        ASSERT_EQ(HmacSha256(message, key), OracleHmacSha256Hex(message, key))
            << "key " << key.size() << ", message " << message.size();
    }
}

}  // namespace
