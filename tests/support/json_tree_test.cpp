// The tests' JSON reader: what it accepts, what it refuses, and the text it
// decodes, so that a probe test failing on it means the program's output.
#include <gtest/gtest.h>

#include "tests/support/json_tree.h"

namespace {

TEST(JsonTreeTest, ReadsNestedValuesInDocumentOrder) {
    SJsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson(R"( {"b":[1,-2.5e1,true,false,null],"a":{"s":"x\/y\u00e4\ud83d\ude00\n"},"e":{}} )",
                          value, error))
        << error;
    ASSERT_EQ(value.members.size(), 3u);
    EXPECT_EQ(value.members[0].first, "b");
    EXPECT_EQ(value.members[1].first, "a");
    const SJsonValue* list = value.Find("b");
    ASSERT_EQ(list->items.size(), 5u);
    EXPECT_EQ(list->items[1].number, -25);
    EXPECT_TRUE(list->items[2].boolean);
    EXPECT_EQ(list->items[4].kind, SJsonValue::EKind::kNull);
    EXPECT_EQ(value.Find("a")->String("s"), "x/y\xc3\xa4\xf0\x9f\x98\x80\n");
    EXPECT_EQ(value.Find("e")->kind, SJsonValue::EKind::kObject);
}

TEST(JsonTreeTest, RefusesWhatIsNotOneValue) {
    for (const char* text : {"", "{", "{\"a\" 1}", "[1,]", "{\"a\":1,}", "\"raw\ncontrol\"",
                             "\"\\ud800\"", "\"\\x\"", "1 2", "{} x", "tru", "+1", "\"open"}) {
        SJsonValue value;
        std::string error;
        EXPECT_FALSE(ParseJson(text, value, error)) << text;
        EXPECT_NE(error, "") << text;
    }
}

}  // namespace
