// The server's reading of the "glStats" document: every string escape of
// RFC 8259 section 7 decoded (UTF-8 forms from RFC 3629), anything but an
// object of string members with the seven names refused, and the extension
// lists cut into names.
#include "webapi/stats_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "webapi/stats_writer.h"

namespace {

// The seven members as the program writes them, in its order.
const std::vector<std::pair<std::string, std::string>> kMembers = {
    {"glVersion", "4.5"},  {"glRenderer", "llvmpipe"},    {"glVendor", "Mesa"},
    {"glPlatform", "GLX"}, {"glExtensions", "GL_a GL_b"}, {"glPlatformExtensions", ""},
    {"hostName", "h"},
};

// The document of kMembers (JSON text) without member `skipped`, the
// renderer written as `renderer`, and `extra` inserted after the first member.
std::string Document(const std::string& renderer, const std::string& skipped = "",
                     const std::string& extra = "") {
    std::string text = "{";
    for (const auto& member : kMembers) {
        if (member.first == skipped) {
            continue;
        }
        text += text.size() > 1 ? "," : "";
        const std::string& value = member.first == "glRenderer" ? renderer : member.second;
        text += "\"" + member.first + "\":\"" + value + "\"";
        if (member.first == "glVersion" && !extra.empty()) {
            text += "," + extra;
        }
    }
    return text + "}";
}

TEST(StatsReaderTest, DecodesEachStringEscape) {
    struct Case {
        std::string written;
        std::string decoded;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"q\\\"b\\\\s\\/", "q\"b\\s/"},
        {"\\b\\f\\n\\r\\t", "\b\f\n\r\t"},
        {"\\u0041\\u00e9\\u20AC", "A\xc3\xa9\xe2\x82\xac"},
        {"\\ud83d\\ude00", "\xf0\x9f\x98\x80"},  // U+1F600 from a surrogate pair
        {"\\u0000", std::string("\0", 1)},
        {"caf\xe9 \x7f", "caf\xe9 \x7f"},  // the system's code page, as sent
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> members;
        ASSERT_TRUE(ReadStatsDocument(Document(c.written), members)) << c.written;
        EXPECT_EQ(members["glRenderer"], c.decoded) << c.written;
        EXPECT_EQ(members["glExtensions"], "GL_a GL_b");
        EXPECT_EQ(members.size(), 7u);
    }
}

TEST(StatsReaderTest, RefusesAnythingElse) {
    const std::string bad[] = {
        Document("\\u12"),                              // short \u escape
        Document("\\u12g4"),                            // not hex
        Document("\\udc00"),                            // low surrogate first
        Document("\\ud800\\u0041"),                     // high surrogate without its low half
        Document("\\x41"),                              // not a JSON escape
        Document("tab\there"),                          // control bytes must be escaped
        Document("a\"b"),                               // a quote ends the string early
        Document("x", "", "\"glVendor\":\"again\""),    // a name given twice
        Document("x", "", "\"count\":7"),               // a member that is no string
        "{\"glVersion\":\"4.5\" \"glRenderer\":\"\"}",  // no comma
        Document("x") + ",",
        "{" + Document("x").substr(1, Document("x").size() - 2) + ",}",  // trailing comma
        "{\"glVersion\":null}",
        "null",
        "\"text\"",
        "",
    };
    for (const std::string& text : bad) {
        std::map<std::string, std::string> members;
        EXPECT_FALSE(ReadStatsDocument(text, members)) << text;
    }
    std::map<std::string, std::string> members;
    EXPECT_TRUE(ReadStatsDocument(" \r\n\t" + Document("x") + " \n", members))
        << "white space around the object and between tokens is allowed";
}

TEST(StatsReaderTest, NeedsEachOfTheSevenMembersAndAllowsOthers) {
    std::map<std::string, std::string> members;
    for (const auto& member : kMembers) {
        EXPECT_FALSE(ReadStatsDocument(Document("x", member.first), members)) << member.first;
    }
    ASSERT_TRUE(ReadStatsDocument(Document("x", "", "\"driverDate\":\"2024\""), members));
    EXPECT_EQ(members.size(), 8u);
    EXPECT_EQ(members["driverDate"], "2024");
}

TEST(StatsReaderTest, ReadsWhatTheWriterWrites) {
    SStatsValues values;
    values.version = "2.1 \"beta\"";
    values.renderer = "Radeon\xe2\x84\xa2 X/1900";
    values.vendor = std::string("ATI\\AMD\n\x01\0", 10);
    values.platformName = "WGL";
    values.glExtensions = "GL_ARB_a GL_EXT_b ";
    values.platformExtensions = "WGL_ARB_c";
    values.hostName = "caf\xe9";
    std::map<std::string, std::string> members;
    ASSERT_TRUE(ReadStatsDocument(BuildStatsDocument(values), members));
    const std::map<std::string, std::string> expected = {
        {"glVersion", values.version},         {"glRenderer", values.renderer},
        {"glVendor", values.vendor},           {"glPlatform", values.platformName},
        {"glExtensions", values.glExtensions}, {"glPlatformExtensions", values.platformExtensions},
        {"hostName", values.hostName},
    };
    EXPECT_EQ(members, expected);
}

TEST(StatsReaderTest, SplitsExtensionListsAtSpaces) {
    const struct {
        std::string list;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}},
        {" ", {}},
        {"GL_a", {"GL_a"}},
        {"GL_a GL_b", {"GL_a", "GL_b"}},
        {"  GL_a   GL_b ", {"GL_a", "GL_b"}},          // runs and ends give no empty name
        {"GL_b GL_a GL_b", {"GL_b", "GL_a", "GL_b"}},  // order and repeats kept
        {"GL_a\tGL_b\nGL_c", {"GL_a\tGL_b\nGL_c"}},    // a space alone separates
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitExtensionList(c.list), c.names) << c.list;
    }
}

}  // namespace
