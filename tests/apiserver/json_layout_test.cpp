// A report's document laid out for its page: one member a line, indented by
// depth, with the text inside strings (quotes, braces, commas and escapes
// among it) kept as it came.
#include <gtest/gtest.h>

#include "apiserver/web/json_layout.h"

namespace {

TEST(JsonLayout, OneMemberALineAndStringsKeptAsTheyCame) {
    struct Case {
        const char* text;
        const char* laidOut;
    };
    const Case cases[] = {
        {"{\"a\":\"1\",\"b\":\"2\"}", "{\n  \"a\": \"1\",\n  \"b\": \"2\"\n}"},
        {"{ \"a\" : [1, {\"b\":[]}], \"c\":{} }",
         "{\n  \"a\": [\n    1,\n    {\n      \"b\": []\n    }\n  ],\n  \"c\": {}\n}"},
        {"{\"x\":\"a, {b}: [c]\\\" \\\\\",\"y\":\"\"}",
         "{\n  \"x\": \"a, {b}: [c]\\\" \\\\\",\n  \"y\": \"\"\n}"},
        {"{\"unclosed\":\"a,b", "{\n  \"unclosed\": \"a,b"},
        {"}]", "}\n]"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IndentJson(c.text), c.laidOut) << c.text;
    }
}

}  // namespace
