// A reader of the tags of an XML text, enough for the Khronos registry files
// (gl.xml, wgl.xml): start, end and empty-element tags with their attributes,
// in document order. Text, comments, processing instructions, declarations
// and CDATA sections are skipped; entities stay as written. Tags must nest.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

// Deeper nesting than this is refused rather than followed.
constexpr int kMaxXmlDepth = 64;

enum EXmlTagKind { kXmlStartTag, kXmlEndTag, kXmlEmptyTag };

struct SXmlTag {
    EXmlTagKind kind;
    std::string name;
    std::map<std::string, std::string> attributes;
    int depth;  // enclosing open elements: 0 for the root
};

// Hands each tag to onTag in document order. False with *error (a message
// and the byte offset) for a tag cut short, a malformed attribute, an end
// tag that closes nothing or the wrong element, an element left open at the
// end, or nesting past kMaxXmlDepth; tags before the fault were handed on.
bool ReadXmlTags(const std::string& text, const std::function<void(const SXmlTag&)>& onTag,
                 std::string* error);
