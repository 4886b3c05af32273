// Base64 both ways: the test vectors of RFC 4648 section 10, the decoder's
// refusals, and every byte value through both.
#include "util/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// RFC 4648 section 10, plus bytes above 0x7F (taken as unsigned values) and
// the two characters past the letters and digits.
const struct {
    std::string bytes;
    const char* text;
} kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xff", "/w=="},
    {"\xfb\xff", "+/8="},
    {std::string("\x80\x00\xff", 3), "gAD/"},
    {std::string("\0\0\0", 3), "AAAA"},
    {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},  // RFC 7617 section 2
};

TEST(Base64Test, EncodesTheRfcVectors) {
    for (const auto& v : kVectors) {
        EXPECT_EQ(Base64Encode(v.bytes), v.text) << v.text;
    }
}

TEST(Base64Test, DecodesTheRfcVectors) {
    for (const auto& v : kVectors) {
        std::string bytes = "left over";
        ASSERT_TRUE(Base64Decode(v.text, bytes)) << v.text;
        EXPECT_EQ(bytes, v.bytes) << v.text;
    }
}

TEST(Base64Test, DecoderRefusesAllButWholePaddedGroupsOfTheAlphabet) {
    const char* const bad[] = {
        "Zg",        // no padding
        "Zg=",       // one "=" short
        "Zm9vY",     // not a whole group
        "Zg===",     // one "=" too many
        "====",      // padding alone
        "A===",      // three "="
        "Zg==Zm8=",  // padding before the last group
        "Q=xh",      // "=" inside a group
        "Zm=v",      // "=" before a character of the alphabet
        "Zm9-",      // the URL-safe alphabet (RFC 4648 section 5)
        "Zm9_",
        "Zm9v!A==",  // not of any alphabet
        "Zm 9v",     // white space
        "Zm9v\r\n",  // a line break
        "Zm9\x80",
    };
    for (const char* text : bad) {
        std::string bytes;
        EXPECT_FALSE(Base64Decode(text, bytes)) << text;
    }
    std::string bytes;
    EXPECT_FALSE(Base64Decode(std::string("Zm9\0", 4), bytes)) << "a NUL byte";
}

// Bits beside the padding that an encoder would write as zero are not
// looked at: "Zh==" reads as "Zg==".
TEST(Base64Test, DecoderIgnoresBitsBesideThePadding) {
    std::string bytes;
    ASSERT_TRUE(Base64Decode("Zh==", bytes));
    EXPECT_EQ(bytes, "f");
    ASSERT_TRUE(Base64Decode("Zm9=", bytes));
    EXPECT_EQ(bytes, "fo");
}

TEST(Base64Test, EveryByteAtEveryPositionComesBack) {
    // Every length up to 260 (each of the three ends of a group many times),
    // the longer texts holding every byte value at shifting places.
    for (size_t length = 0; length <= 260; ++length) {
        std::string bytes;
        for (size_t i = 0; i < length; ++i) {
            bytes += static_cast<char>((i * 7 + length) & 0xff);
        }
        const std::string text = Base64Encode(bytes);
        ASSERT_EQ(text.size(), (length + 2) / 3 * 4) << length;
        EXPECT_EQ(text.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos)
            << text;
        std::string decoded;
        ASSERT_TRUE(Base64Decode(text, decoded)) << text;
        EXPECT_EQ(decoded, bytes) << length;
    }
}

}  // namespace
