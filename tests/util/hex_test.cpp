/*
 * Checks LowerHex against written-out digit strings and HexDigitValue against every byte value,
 * then reads each entry of kLowerHexDigits back to its index.
 */
#include "util/hex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HexTest, LowerHexWritesTwoLowercaseDigitsPerByteHighHalfFirst) {
    const struct {
        std::string bytes;
        const char* hex;
    } cases[] = {
        {"", ""},
        {std::string(1, '\0'), "00"},
        {"\x01\x0f\x10\xa0", "010f10a0"},
        {"\x7f\x80\xfe\xff", "7f80feff"},
        {"\x12\x34\x56\x78\x9a\xbc\xde\xf0", "123456789abcdef0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(LowerHex(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
                  c.hex);
    }
}

TEST(HexTest, DigitValuesInEitherCaseAndNothingElse) {
    // The counter is an int because a char could not reach 256. Where char is signed, bytes from
    // 0x80 up arrive negative and must still give -1.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        int expected = -1;
        if (c >= '0' && c <= '9') {
            expected = byte - '0';
        } else if (c >= 'a' && c <= 'f') {
            // 'a' is 10, so 'f' gives 5 + 10 = 15.
            expected = byte - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            expected = byte - 'A' + 10;
        }
        EXPECT_EQ(HexDigitValue(c), expected) << byte;
    }
    for (int value = 0; value < 16; ++value) {
        EXPECT_EQ(HexDigitValue(kLowerHexDigits[value]), value);
    }
}

}  // namespace
