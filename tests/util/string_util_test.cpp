/*
 * Checks CStringUtil's text helpers, mostly through tables of input and expected result.
 * ReplaceAll and Split change the string they are given, so those tests work on a copy of each
 * row, while ToLower leaves its argument alone. The position helpers are also tested by
 * themselves, with npos as their answer for nothing found.
 */
#include "util/string_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ReplaceAll, Cases) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        {"", "a", "b", ""},
        {"no match here", "x", "y", "no match here"},
        // Inserted text is never searched again: each backslash doubles once.
        {"\\\\\\", "\\", "\\\\", "\\\\\\\\\\\\"},
        {"aaa", "a", "b", "bbb"},
        {"a\"b\"", "\"", "\\\"", "a\\\"b\\\""},
        // Non-overlapping, leftmost first.
        {"aaaa", "aa", "x", "xx"},
        {"aaa", "aa", "x", "xa"},
        {"abcabc", "abc", "", ""},
        {"a/b", "/", "\\/", "a\\/b"},
        {"end\n", "\n", "\\n", "end\\n"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        CStringUtil::ReplaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << "text '" << c.text << "' from '" << c.from << "'";
    }
}

TEST(ToLower, OnlyAsciiCapitalsChange) {
    // The characters @ [ ` { sit directly outside the two letter ranges, where an off-by-one bound
    // would show.
    EXPECT_EQ(CStringUtil::ToLower("Content-LENGTH: 12 @[`{"), "content-length: 12 @[`{");
    EXPECT_EQ(CStringUtil::ToLower(""), "");

    // Every byte value: only 0x41..0x5A move, by 0x20; the argument is kept.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string copy = all;
    const std::string lowered = CStringUtil::ToLower(all);
    EXPECT_EQ(all, copy);
    ASSERT_EQ(lowered.size(), 256u);
    for (int b = 0; b < 256; ++b) {
        const int expected = (b >= 0x41 && b <= 0x5A) ? b + 0x20 : b;
        // Without the cast, a signed char would make byte 0x80 compare as -128 instead of 128.
        EXPECT_EQ(static_cast<unsigned char>(lowered[b]), expected) << "byte " << b;
    }
}

// Leading, trailing and repeated separators give no empty pieces. In "a---b" the first two dashes
// are the separator and the third starts "-b".
TEST(Split, Cases) {
    struct Case {
        std::string text;
        std::string separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a\r\nb\r\nc", "\r\n", {"a", "b", "c"}},
        {"a\r\nb\r\n\r\nc", "\r\n", {"a", "b", "c"}},
        {"\r\n\r\na\r\nb\r\nc\r\n", "\r\n", {"a", "b", "c"}},
        {"no separator", "\r\n", {"no separator"}},
        {"", "\r\n", {}},
        // A partial separator is ordinary text.
        {"a\rb\r\nc\n", "\r\n", {"a\rb", "c\n"}},
        // Two equal separator bytes: three in a row are one occurrence and
        // one byte of the next piece.
        {"a---b", "--", {"a", "-b"}},
        {"a----b", "--", {"a", "b"}},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2", "\r\n", {"HTTP/1.1 200 OK", "Content-Length: 2"}},
        // Only separators: no piece (the callers never pass such a text).
        {"\r\n\r\n", "\r\n", {}},
        {"x", ",", {"x"}},
        {",x,", ",", {"x"}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::vector<std::string> out;
        // Split consumes `text`: what is left in it afterwards is the last piece.
        CStringUtil::Split(text, out, c.separator);
        EXPECT_EQ(out, c.pieces) << "text '" << c.text << "'";
        // back() on an empty vector is undefined, and these rows set no expectation for the text
        // left over.
        if (!c.pieces.empty()) {
            EXPECT_EQ(text, c.pieces.back()) << "the text keeps the last piece";
        }
    }
}

// Split appends and does not clear `out`, so a caller reusing a vector must empty it first.
TEST(Split, AppendsAfterExistingPieces) {
    std::vector<std::string> out = {"kept"};
    std::string text = "a\r\nb";
    CStringUtil::Split(text, out, "\r\n");
    EXPECT_EQ(out, (std::vector<std::string>{"kept", "a", "b"}));
}

// FindSeparator gives the first byte of the next separator, SkipSeparators the first byte after a
// run of them, and FindLastNonSeparator the last byte before the run that ends the text.
TEST(SplitHelpers, Positions) {
    const uint32_t none = CStringUtil::npos;
    EXPECT_EQ(CStringUtil::FindSeparator("ab\r\ncd", "\r\n", 0), 2u);
    EXPECT_EQ(CStringUtil::FindSeparator("abcd", "\r\n", 0), none);
    // Two separators of two bytes each are skipped, so the text starts at 4.
    EXPECT_EQ(CStringUtil::SkipSeparators("\r\n\r\nab", "\r\n", 0), 4u);
    EXPECT_EQ(CStringUtil::SkipSeparators("ab", "\r\n", 0), 0u);
    // Nothing follows the separator, so the answer is npos and not the text's length, 2.
    EXPECT_EQ(CStringUtil::SkipSeparators("\r\n", "\r\n", 0), none);
    EXPECT_EQ(CStringUtil::FindLastNonSeparator("ab\r\n\r\n", "\r\n", 0), 1u);
    // A lone \r is not the whole separator, so it counts as text, and its own index 2 is the
    // answer.
    EXPECT_EQ(CStringUtil::FindLastNonSeparator("ab\r", "\r\n", 0), 2u);
    EXPECT_EQ(CStringUtil::FindLastNonSeparator("\r\n", "\r\n", 0), none);
}

// Bytes from 0x80 up are negative where char is signed, so a plain signed comparison with the
// space would wrongly flag "\x80\xff".
TEST(HasControlBytes, BelowSpaceAndDeleteOnly) {
    const struct {
        std::string text;
        bool control;
    } kCases[] = {
        {"", false},  {"plain text ~", false},      {"a\tb", true}, {"a\r", true},
        {"\n", true}, {std::string(1, '\0'), true}, {"\x7f", true}, {"\x80\xff", false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(CStringUtil::HasControlBytes(c.text), c.control)
            << testing::PrintToString(c.text);
    }
}

// Only the ends are trimmed: "  x  y  " keeps its inner spaces. In "\r a \n" the outermost bytes
// are neither space nor tab, so nothing goes.
TEST(TrimSpaces, OnlySpacesAndTabsAroundGo) {
    const struct {
        const char* in;
        const char* out;
    } kCases[] = {
        {"", ""},       {" \t ", ""},           {"a", "a"},           {" a b\t", "a b"},
        {"\ta\t", "a"}, {"\r a \n", "\r a \n"}, {"  x  y  ", "x  y"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(CStringUtil::TrimSpaces(c.in), c.out) << '"' << c.in << '"';
    }
}

}  // namespace
