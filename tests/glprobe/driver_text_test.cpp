// Driver strings become text only when they are well-formed UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "glprobe/driver_text.h"

namespace {

struct CUtf8Case {
    std::string bytes;
    bool valid;
};

// Well-formed and ill-formed sequences after RFC 3629 (section 4's syntax)
// and the Unicode standard's table 3-7.
const CUtf8Case kUtf8Cases[] = {
    {"", true},
    {"Mesa llvmpipe (LLVM 15.0.6, 256 bits)", true},
    {"Caf\xC3\xA9", true},        // U+00E9
    {"\xE2\x82\xAC", true},       // U+20AC
    {"\xF0\x9F\x98\x80", true},   // U+1F600
    {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last code point
    {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
    {"\xC3", false},              // truncated
    {"\xE2\x82", false},          // truncated
    {"\x80", false},              // lone continuation byte
    {"\xC0\xAF", false},          // overlong '/'
    {"\xE0\x80\xAF", false},      // overlong '/'
    {"\xF0\x80\x80\xAF", false},  // overlong '/'
    {"\xED\xA0\x80", false},      // U+D800, a surrogate
    {"\xF4\x90\x80\x80", false},  // above U+10FFFF
    {"\xFF", false},              // never a lead byte
    {"Caf\xE9", false},           // Latin-1, not UTF-8
    {"\xC3\x28", false},          // continuation missing
};

}  // namespace

TEST(DriverText, AcceptsOnlyWellFormedUtf8) {
    for (const CUtf8Case& c : kUtf8Cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(c.valid, IsValidUtf8(c.bytes));
        EXPECT_EQ(c.valid ? c.bytes : std::string(), DriverText(c.bytes.c_str()));
    }
}

TEST(DriverText, NullIsEmpty) {
    EXPECT_EQ("", DriverText(static_cast<const char*>(nullptr)));
    EXPECT_EQ("", DriverText(static_cast<const unsigned char*>(nullptr)));
}
