// JsonEscape and the "glStats" document: eight named escapes (backslash
// first, so inserted backslashes are not doubled), every other byte below
// 0x20 as \u00XX so the document is always valid JSON, and seven members in
// a fixed order with no whitespace between tokens.
#include <gtest/gtest.h>

#include "util/flat_json.h"
#include "webapi/stats_writer.h"

namespace {

TEST(JsonEscapeTest, EscapesEachByteItsOwnWay) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"plain text 4.5", "plain text 4.5"},
        {"a\"b", "a\\\"b"},
        {"a/b", "a\\/b"},
        {"a\\b", "a\\\\b"},
        // Backslashes inserted for other bytes are not doubled again.
        {"\\\"/", "\\\\\\\"\\/"},
        {"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
        {"line1\nline2", "line1\\nline2"},
        // Other control bytes: \u00XX (raw ones would be invalid JSON).
        {std::string("\x01\x1f\x0b", 3), "\\u0001\\u001f\\u000b"},
        {std::string("a\0b", 3), "a\\u0000b"},
        // 0x7F and bytes from 0x80 up pass through (UTF-8 stays UTF-8).
        {"\x7f", "\x7f"},
        {"Radeon\xe2\x84\xa2 \xc3\xbc", "Radeon\xe2\x84\xa2 \xc3\xbc"},
        {"\\n", "\\\\n"},  // a backslash and a letter are not a line feed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(JsonEscape(c.in), c.out);
    }
}

TEST(JsonEscapeTest, EveryByteSurvivesAJsonReader) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    // Each byte alone and all together, inside a one-member document.
    for (int byte = 0; byte <= 256; ++byte) {
        const std::string value = byte < 256 ? std::string(1, static_cast<char>(byte)) : all;
        SCOPED_TRACE(byte);
        CJsonMembers members;
        ASSERT_TRUE(ReadFlatJsonObject("{\"v\":\"" + JsonEscape(value) + "\"}", members));
        ASSERT_EQ(members.size(), 1u);
        EXPECT_EQ(members[0].second, value);
    }
}

TEST(StatsDocumentTest, SevenMembersInOrderWithEscapedValues) {
    const struct {
        const char* what;
        SStatsValues values;
        std::string document;
    } cases[] = {
        {"all empty",
         {},
         "{\"glVersion\":\"\",\"glRenderer\":\"\",\"glVendor\":\"\","
         "\"glPlatform\":\"\",\"glExtensions\":\"\","
         "\"glPlatformExtensions\":\"\",\"hostName\":\"\"}"},
        {"a driver",
         {"4.5 (Compatibility Profile) Mesa 22.3.6", "llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa",
          "GLX", "GL_ARB_a GL_EXT_b", "GLX_ARB_c", "box.example"},
         "{\"glVersion\":\"4.5 (Compatibility Profile) Mesa 22.3.6\","
         "\"glRenderer\":\"llvmpipe (LLVM 15.0.6, 256 bits)\",\"glVendor\":\"Mesa\","
         "\"glPlatform\":\"GLX\",\"glExtensions\":\"GL_ARB_a GL_EXT_b\","
         "\"glPlatformExtensions\":\"GLX_ARB_c\",\"hostName\":\"box.example\"}"},
        {"quotes, slashes, backslashes, line feeds",
         {"2.1\\beta", "GeForce \"FX\"/AGP", "V\nendor", "GLX", "GL_a ", "", "h"},
         "{\"glVersion\":\"2.1\\\\beta\",\"glRenderer\":\"GeForce \\\"FX\\\"\\/AGP\","
         "\"glVendor\":\"V\\nendor\",\"glPlatform\":\"GLX\",\"glExtensions\":\"GL_a \","
         "\"glPlatformExtensions\":\"\",\"hostName\":\"h\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string document = BuildStatsDocument(c.values);
        EXPECT_EQ(document, c.document);
        CJsonMembers members;
        ASSERT_TRUE(ReadFlatJsonObject(document, members));
        const CJsonMembers expected = {
            {"glVersion", c.values.version},
            {"glRenderer", c.values.renderer},
            {"glVendor", c.values.vendor},
            {"glPlatform", c.values.platformName},
            {"glExtensions", c.values.glExtensions},
            {"glPlatformExtensions", c.values.platformExtensions},
            {"hostName", c.values.hostName},
        };
        EXPECT_EQ(members, expected);
    }
}

}  // namespace
