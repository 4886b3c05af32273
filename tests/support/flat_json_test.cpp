// The strict reader of flat JSON objects that the report tests rely on.
#include "tests/support/flat_json.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a document with the exact vector expected, so order and decoded bytes are
// compared together.
TEST(FlatJsonTest, ReadsStringMembersInDocumentOrder) {
    const struct {
        const char* what;
        // A std::string rather than a char pointer, as is the expected value with a zero byte:
        // that one is built with an explicit length of 3, since a C string would end at the zero.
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CJsonMembers members;
        // ASSERT leaves the whole test at the first refused document, while a mismatch in the
        // EXPECT below lets the later cases run.
        ASSERT_TRUE(ReadFlatJsonObject(c.text, members));
        EXPECT_EQ(members, c.members);
    }
}

TEST(FlatJsonTest, RefusesWhatIsNotOneFlatObjectOfStrings) {
    const std::string texts[] = {
        "",
        "[]",
        "{",
        "{\"a\":\"1\"",
        "{\"a\":\"1\",}",
        "{\"a\":1}",
        "{\"a\":\"1\"} x",
        "{\"a\":\"1\"}{}",
        "{\"a\" \"1\"}",
        "{a:\"1\"}",
        std::string("{\"a\":\"\x01\"}"),
        "{\"a\":\"\\x41\"}",
        "{\"a\":\"\\u12\"}",
        "{\"a\":\"\\u0x41\"}",
        "{\"a\":\"\\u+041\"}",
        "{\"a\":\"\\ud83d\"}",
        "{\"a\":\"\\ude00\"}",
        "{\"a\":\"\\ud83d\\u0041\"}",
        "{\"a\":\"unterminated}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // The vector starts non-empty, as when a caller reuses one; only the return value is
        // checked here.
        CJsonMembers members = {{"stale", "entry"}};
        EXPECT_FALSE(ReadFlatJsonObject(text, members));
    }
}

TEST(FlatJsonTest, MemberValueFindsTheFirstOrNothing) {
    // The name "a" occurs twice, so a search from the back would give "3" and fail the first
    // check.
    const CJsonMembers members = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
    EXPECT_EQ(MemberValue(members, "a"), "1");
    EXPECT_EQ(MemberValue(members, "b"), "2");
    EXPECT_EQ(MemberValue(members, "c"), "");
}

}  // namespace
