// The strict reader of flat JSON objects that the report server and the
// report tests rely on. Escapes from RFC 8259 section 7; UTF-8 forms from
// RFC 3629.
#include "util/flat_json.h"

#include <gtest/gtest.h>

namespace {

TEST(FlatJsonTest, ReadsStringMembersInDocumentOrder) {
    const struct {
        const char* what;
        std::string text;
        CJsonMembers members;
    } cases[] = {
        {"empty object", "{}", {}},
        {"spaces between tokens", " { \"b\" : \"1\" ,\n\t\"a\":\"2\" } ", {{"b", "1"}, {"a", "2"}}},
        {"named escapes", R"({"v":"\"\\\/\b\f\n\r\t"})", {{"v", "\"\\/\b\f\n\r\t"}}},
        {"\\u below 0x80",
         R"({"v":"\u0000\u001f\u0041"})",
         {{"v", std::string("\0\x1f"
                            "A",
                            3)}}},
        {"\\u as UTF-8", R"({"v":"\u00e9\u20AC"})", {{"v", "\xc3\xa9\xe2\x82\xac"}}},
        {"a surrogate pair", R"({"v":"\ud83d\ude00"})", {{"v", "\xf0\x9f\x98\x80"}}},
        {"raw UTF-8 kept", "{\"v\":\"caf\xc3\xa9\"}", {{"v", "caf\xc3\xa9"}}},
        // A report carries the system's code page, so bytes from 0x80 up need
        // not be UTF-8; DEL needs no escape.
        {"other high bytes kept", "{\"v\":\"caf\xe9 \x7f\"}", {{"v", "caf\xe9 \x7f"}}},
        {"escaped names decoded", R"({"\u0061":"1"})", {{"a", "1"}}},
        {"empty name and value", R"({"":""})", {{"", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CJsonMembers members;
        ASSERT_TRUE(ReadFlatJsonObject(c.text, members));
        EXPECT_EQ(members, c.members);
    }
}

TEST(FlatJsonTest, RefusesWhatIsNotOneFlatObjectOfStrings) {
    const std::string texts[] = {
        "",                                 // no object
        "[]",                               // an array, not an object
        "null",                             // a literal at the top
        "\"text\"",                         // a string at the top
        "{",                                // cut before the first member
        "{\"a\":\"1\"",                     // cut before the closing brace
        "{\"a\":\"1\",}",                   // a trailing comma
        "{\"a\":\"1\"} x",                  // text after the object
        "{\"a\":\"1\"}{}",                  // a second object
        "{\"a\" \"1\"}",                    // no colon
        "{a:\"1\"}",                        // a name without quotes
        "{\"a\":\"unterminated}",           // a string without its closing quote
        "{\"a\":1}",                        // a number
        "{\"a\":null}",                     // a literal
        "{\"a\":true}",                     // a literal
        "{\"a\":{}}",                       // a nested object
        "{\"a\":{\"b\":\"1\"}}",            // a nested object with members
        "{\"a\":[\"1\"]}",                  // an array
        "{\"a\":\"1\",\"a\":\"1\"}",        // a name given twice
        "{\"a\":\"1\",\"\\u0061\":\"2\"}",  // the same name once decoded
        std::string("{\"a\":\"\x01\"}"),    // a raw control byte
        "{\"a\":\"tab\there\"}",            // a raw tab
        "{\"a\":\"\\x41\"}",                // not a JSON escape
        "{\"a\":\"\\u12\"}",                // a short \u escape
        "{\"a\":\"\\u12g4\"}",              // not hex
        "{\"a\":\"\\u0x41\"}",              // not hex
        "{\"a\":\"\\u+041\"}",              // a sign is not a digit
        "{\"a\":\"\\ud83d\"}",              // a high surrogate alone
        "{\"a\":\"\\ude00\"}",              // a low surrogate first
        "{\"a\":\"\\ud83d\\u0041\"}",       // a high surrogate without its low half
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CJsonMembers members = {{"stale", "entry"}};
        EXPECT_FALSE(ReadFlatJsonObject(text, members));
    }
}

TEST(FlatJsonTest, MemberValueFindsTheFirstOrNothing) {
    const CJsonMembers members = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
    EXPECT_EQ(MemberValue(members, "a"), "1");
    EXPECT_EQ(MemberValue(members, "b"), "2");
    EXPECT_EQ(MemberValue(members, "c"), "");
}

}  // namespace
