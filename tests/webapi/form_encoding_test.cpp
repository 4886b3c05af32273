// Form encoding both ways: the writer's escapes byte by byte, the reader's
// decoding and refusals (HTML form rules: "+" is a space, %hh a byte in
// either case of hex digit), and every byte through both.
#include "webapi/form_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormEncodeTest, EscapesEverythingButLettersAndDigits) {
    // Expected values: "%" and two lowercase hex digits of the byte's value
    // (ASCII table); only 0-9, A-Z and a-z pass unchanged.
    struct Case {
        std::string text;
        EFormSpace space;
        const char* encoded;
    };
    const EFormSpace plus = EFormSpace::kPlus;
    const EFormSpace percent = EFormSpace::kPercent;
    const Case cases[] = {
        {"azAZ09", plus, "azAZ09"},
        {"-", plus, "%2d"},
        {"_", plus, "%5f"},
        {".", plus, "%2e"},
        {"~", plus, "%7e"},
        {"=", plus, "%3d"},
        {"&", plus, "%26"},
        {"+", plus, "%2b"},
        {"%", plus, "%25"},
        {"\t", plus, "%09"},
        {"\n", plus, "%0a"},
        {std::string(1, '\0'), plus, "%00"},
        {"{}", plus, "%7b%7d"},
        {"\"/\\", plus, "%22%2f%5c"},
        {"\x7f", plus, "%7f"},
        {"\x80", plus, "%80"},
        {"\xe9", plus, "%e9"},
        {"\xff", plus, "%ff"},
        {"\xc3\xa9", plus, "%c3%a9"},  // UTF-8 of an accented e
        {"a b", plus, "a+b"},
        {"a b", percent, "a%20b"},
        {"+ %", percent, "%2b%20%25"},
        {"", percent, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormEncode(c.text, c.space), c.encoded) << c.encoded;
    }
}

TEST(ParseFormTest, DecodesNamesAndValues) {
    struct Case {
        const char* text;
        const char* name;
        std::string value;
    };
    const Case cases[] = {
        {"data=a+b", "data", "a b"},
        {"data=a%20b", "data", "a b"},
        {"data=%7b%7D", "data", "{}"},
        {"data=%2b", "data", "+"},
        {"data=%00x", "data", std::string("\0x", 2)},
        {"data=%e9", "data", "\xe9"},
        {"data=a=b", "data", "a=b"},  // the first "=" ends the name
        {"data=", "data", ""},
        {"data", "data", ""},
        {"k%65y=1", "key", "1"},
        {"a+b=1", "a b", "1"},
        {"a=1&&data=2&", "data", "2"},
    };
    for (const Case& c : cases) {
        CFormFields form;
        ASSERT_TRUE(ParseForm(c.text, form)) << c.text;
        ASSERT_EQ(form.count(c.name), 1u) << c.text;
        EXPECT_EQ(form[c.name], c.value) << c.text;
    }
    CFormFields form;
    ASSERT_TRUE(ParseForm("", form));
    EXPECT_TRUE(form.empty());
}

TEST(ParseFormTest, RefusesAmbiguousText) {
    const char* bad[] = {
        "data=%",         // escape cut off
        "data=%4",        // one hex digit
        "data=%zz",       // not hex
        "data=%+4",       // a space is no hex digit
        "d%a=1",          // a bad escape in a name
        "data=1&data=2",  // the same field twice: which one was signed?
        "key=a&k%65y=b",  // the same field twice, once escaped
        "a&a=",           // twice, once without a value
    };
    for (const char* text : bad) {
        CFormFields form;
        EXPECT_FALSE(ParseForm(text, form)) << text;
    }
}

TEST(FormEncodingTest, EveryByteComesBackEitherWay) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    for (EFormSpace space : {EFormSpace::kPlus, EFormSpace::kPercent}) {
        const std::string encoded = FormEncode(all, space);
        CFormFields form;
        ASSERT_TRUE(ParseForm(encoded + "=" + encoded + "&b=" + encoded, form));
        ASSERT_EQ(form.size(), 2u);
        EXPECT_EQ(form[all], all);
        EXPECT_EQ(form["b"], all);
    }
}

}  // namespace
