// The registry reader on small registry texts: which blocks count for which
// API and profile, and the malformed XML it refuses.
#include <gtest/gtest.h>

#include <string>

#include "tests/glload/gl_registry.h"
#include "tests/glload/xml_tag_reader.h"

namespace {

// A registry in miniature: commands declared with <name> text (ignored),
// a comment holding tags, blocks for other APIs and profiles, a removal, and
// single-quoted attributes.
const char kRegistry[] = R"(<?xml version="1.0"?>
<registry>
  <commands><command><proto>void <name>glNotRequired</name></proto></command></commands>
  <!-- <feature api="gl" name="GL_VERSION_9_9"><require><command name="glInComment"/></require></feature> -->
  <feature api="gl" name="GL_VERSION_1_0">
    <require><command name="glBegin"/><command name="glClear"/></require>
  </feature>
  <feature api="gles2" name="GL_ES_VERSION_2_0">
    <require><command name="glClear"/><command name="glEsOnly"/></require>
  </feature>
  <feature api='gl' name='GL_VERSION_3_2' number="3.2">
    <require comment="a > in a value"><command name="glFenceSync"/></require>
    <require profile="compatibility"><command name="glCompatOnly"/></require>
    <remove profile="core"><command name="glBegin"/></remove>
    <remove profile="compatibility"><command name="glClear"/></remove>
  </feature>
  <extensions>
    <extension name="GL_ARB_sync" supported="gl|glcore">
      <require><command name="glFenceSync"/></require>
      <require api="gles2"><command name="glFenceSyncAPPLE"/></require>
      <require api="gl"><command name="glIsSync"/></require>
    </extension>
    <extension name="GL_ARB_no_commands" supported="gl"><require/></extension>
  </extensions>
</registry>
)";

TEST(GLRegistry, ReadsTheBlocksOfTheChosenApiAndProfile) {
    SGLRegistry registry;
    std::string error;
    ASSERT_TRUE(ReadGLRegistry(kRegistry, "gl", &registry, &error)) << error;
    // Counts the features 1.0 and 3.2. The one in the XML comment would have made it three.
    EXPECT_EQ(2u, registry.featureCommands.size());  // no ES feature, none from the comment
    // glBegin is required by 1.0 but removed from core by 3.2, so it moves to the
    // compatibility-only result. glClear stays, because its removal names the compatibility
    // profile and only core removals are recorded.
    EXPECT_EQ((SCommandNames{"glClear"}), CoreProfileCommands(registry, "GL_VERSION_1_0"));
    EXPECT_EQ((SCommandNames{"glBegin"}), CompatibilityOnlyCommands(registry, "GL_VERSION_1_0"));
    EXPECT_EQ((SCommandNames{"glFenceSync"}), CoreProfileCommands(registry, "GL_VERSION_3_2"));
    EXPECT_EQ((SCommandNames{"glCompatOnly"}),
              CompatibilityOnlyCommands(registry, "GL_VERSION_3_2"));
    // The block without an api and the one for gl both count; the gles2 block does not.
    EXPECT_EQ((SCommandNames{"glFenceSync", "glIsSync"}),
              registry.extensionCommands["GL_ARB_sync"]);
    // The entry is checked with count first, because operator[] would create a missing one and
    // make the next check pass regardless.
    ASSERT_EQ(1u, registry.extensionCommands.count("GL_ARB_no_commands"));
    EXPECT_TRUE(registry.extensionCommands["GL_ARB_no_commands"].empty());
    EXPECT_TRUE(CoreProfileCommands(registry, "GL_VERSION_9_9").empty());
}

// Reads the same text for the other API. The block without an api still supplies glFenceSync,
// while glIsSync drops out and glFenceSyncAPPLE comes in. The supported attribute plays no part:
// GL_ARB_sync is listed although it names only gl and glcore.
TEST(GLRegistry, AnotherApiSeesItsOwnFeaturesAndExtensionBlocks) {
    SGLRegistry registry;
    std::string error;
    ASSERT_TRUE(ReadGLRegistry(kRegistry, "gles2", &registry, &error)) << error;
    ASSERT_EQ(1u, registry.featureCommands.size());
    EXPECT_EQ((SCommandNames{"glClear", "glEsOnly"}),
              CoreProfileCommands(registry, "GL_ES_VERSION_2_0"));
    EXPECT_EQ((SCommandNames{"glFenceSync", "glFenceSyncAPPLE"}),
              registry.extensionCommands["GL_ARB_sync"]);
}

// A text the reader must refuse, paired with a fragment of the message, so a refusal for an
// unrelated reason fails too.
struct SMalformedCase {
    const char* xml;
    const char* fault;  // a word the error must hold
};

// In the row with the unclosed quote, the value runs on to the end of the text, which is why the
// expected fault is a cut-short tag and not a missing quote.
const SMalformedCase kMalformed[] = {
    {"<a><b></a>", "closes"},
    {"</a>", "closes nothing"},
    {"<a>", "left open"},
    {"<a x=\"1\"", "cut short"},
    {"<a x=1></a>", "without quotes"},
    {"<a x=\"1></a>", "cut short"},
    {"<a x></a>", "malformed attribute"},
    {"<a></a x=\"1\">", "more than a name"},
    {"<>", "without a name"},
    {"<a><!-- never closed </a>", "cut short"},
};

TEST(XmlTagReader, RefusesMalformedText) {
    for (const SMalformedCase& c : kMalformed) {
        std::string error;
        EXPECT_FALSE(ReadXmlTags(c.xml, [](const SXmlTag&) {}, &error)) << c.xml;
        EXPECT_NE(std::string::npos, error.find(c.fault)) << c.xml << ": " << error;
        // Whatever the fault, the message must also give a byte position.
        EXPECT_NE(std::string::npos, error.find("at byte")) << c.xml << ": " << error;
    }
}

TEST(XmlTagReader, RefusesNestingPastTheLimitButNotAtIt) {
    std::string fits;
    // Wraps from the inside out, giving exactly kMaxXmlDepth nested elements. One more pair around
    // them, as in the second read, is the smallest text over the limit.
    for (int i = 0; i < kMaxXmlDepth; ++i) {
        fits = "<a>" + fits + "</a>";
    }
    std::string error;
    EXPECT_TRUE(ReadXmlTags(fits, [](const SXmlTag&) {}, &error)) << error;
    EXPECT_FALSE(ReadXmlTags("<a>" + fits + "</a>", [](const SXmlTag&) {}, &error));
    EXPECT_NE(std::string::npos, error.find("deeper")) << error;
}

TEST(XmlTagReader, HandsOnTagsInOrderWithDepthAndAttributes) {
    std::string seen;
    std::string error;
    // The byte order mark, the declaration, the CDATA section with its tag-like content and the
    // plain text must produce no tags. The attribute a has spaces around its equals sign and a
    // double quote inside single quotes.
    ASSERT_TRUE(ReadXmlTags("\xEF\xBB\xBF<?xml?><r><![CDATA[<x>]]><e a = 'q\"' b=\"1\"/>t</r>",
                            [&seen](const SXmlTag& tag) {
                                // Writes the kind as its number, so the expected text depends on
                                // the enum's values: 0 for a start tag, 1 for an end tag and 2 for
                                // a self-closing one.
                                seen += std::to_string(tag.kind) + tag.name +
                                        std::to_string(tag.depth);
                                for (const auto& attribute : tag.attributes) {
                                    seen += " " + attribute.first + "=" + attribute.second;
                                }
                                seen += ";";
                            },
                            &error))
        << error;
    // The end tag of r reports depth 0 like its start tag, and the self-closing e appears once, at
    // depth 1, with no end tag after it.
    EXPECT_EQ("0r0;2e1 a=q\" b=1;1r0;", seen);
}

}  // namespace
