#include "util/utf8.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Wide strings from code units, so that a case can hold what no literal
// spells: a surrogate without its other half.
std::wstring Units(std::initializer_list<unsigned> units) {
    std::wstring text;
    for (unsigned unit : units) {
        text += static_cast<wchar_t>(unit);
    }
    return text;
}

TEST(WideToUtf8, EncodesEveryCharacter) {
    const struct {
        const char* why;
        std::wstring text;
        std::string utf8;
    } cases[] = {
        {"empty", L"", ""},
        {"ASCII", L"tester 1", "tester 1"},
        {"Latin", L"p\u00e4ssw\u00f6rd", "p\xc3\xa4ssw\xc3\xb6rd"},
        {"Cyrillic", L"\u043f\u0430\u0440\u043e\u043b\u044c1",
         "\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c"
         "1"},
        {"CJK", L"\u5bc6\u7801", "\xe5\xaf\x86\xe7\xa0\x81"},
        // A surrogate pair in UTF-16, one unit in UTF-32.
        {"emoji", L"key\U0001F511", "key\xf0\x9f\x94\x91"},
        {"last code point", L"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
        {"NUL inside", std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string utf8 = WideToUtf8(c.text);
        EXPECT_EQ(utf8, c.utf8);
        EXPECT_TRUE(IsValidUtf8(utf8));
    }
}

// Text that a failed conversion would have emptied keeps every character,
// the ones that are none becoming U+FFFD.
TEST(WideToUtf8, ReplacesWhatIsNoCharacter) {
    const std::string replacement = "\xef\xbf\xbd";
    const struct {
        const char* why;
        std::wstring text;
        std::string utf8;
    } cases[] = {
        {"high surrogate at the end", Units({'p', 0xD83D}), "p" + replacement},
        {"high surrogate before a letter", Units({0xD83D, 'x'}), replacement + "x"},
        {"low surrogate alone", Units({'a', 0xDD11, 'b'}), "a" + replacement + "b"},
        {"pair in the wrong order", Units({0xDD11, 0xD83D}), replacement + replacement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string utf8 = WideToUtf8(c.text);
        EXPECT_EQ(utf8, c.utf8);
        EXPECT_TRUE(IsValidUtf8(utf8));
    }
    if (sizeof(wchar_t) == 4) {
        EXPECT_EQ(WideToUtf8(Units({0x110000, 'z'})), replacement + "z");
    }
}

}  // namespace
