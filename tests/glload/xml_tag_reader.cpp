/*
 * Scans XML text once from front to back and hands each tag to a callback. Run jumps from one '<'
 * to the next, steps over comments, CDATA sections and the like, and lets ReadTag and
 * ReadAttribute take the rest apart. All of them move one shared position, so each must leave it
 * just behind what it has read. A stack of open element names supplies the depths and checks that
 * the tags nest. The first fault ends the scan with a message and a byte offset.
 */
#include "tests/glload/xml_tag_reader.h"

#include <vector>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Defined by exclusion: whatever is not space or markup punctuation belongs to a name, so colons,
// hyphens and non-ASCII bytes pass.
bool IsNameChar(char c) {
    return !IsSpace(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'';
}

// A markup construct skipped whole: its opening and closing text.
struct SSkipped {
    const char* open;
    const char* close;
};
// The first match wins, so "<!" has to stay last: it is also the beginning of "<!--" and
// "<![CDATA[". Tried earlier, it would end the comment <!-- a>b --> at the first '>'.
const SSkipped kSkipped[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};

class CTagScanner {
  public:
    CTagScanner(const std::string& text, std::string* error) : text_(text), error_(error) {}

    // Returns false so that callers can report a fault and leave in one statement.
    bool Fail(const std::string& what, size_t at) {
        *error_ = what + " at byte " + std::to_string(at);
        return false;
    }

    void SkipSpace() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) {
            ++pos_;
        }
    }

    // Returns an empty string, without moving, when no name character is at the position; the
    // callers treat that as a fault.
    std::string ReadName() {
        size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) {
            ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }

    // Reads one tag from its '<' at pos_ into *tag (depth left to the caller).
    bool ReadTag(SXmlTag* tag) {
        // Keeps the offset of the '<', so that a fault in a long tag is reported where the tag
        // begins.
        size_t start = pos_++;
        tag->kind = kXmlStartTag;
        tag->attributes.clear();
        if (pos_ < text_.size() && text_[pos_] == '/') {
            tag->kind = kXmlEndTag;
            ++pos_;
        }
        tag->name = ReadName();
        if (tag->name.empty()) {
            return Fail("a tag without a name", start);
        }
        for (;;) {
            SkipSpace();
            if (pos_ >= text_.size()) {
                return Fail("a tag cut short", start);
            }
            char c = text_[pos_];
            if (c == '>') {
                ++pos_;
                return true;
            }
            // Only "/>" together closes an empty element. A '/' elsewhere in a start tag falls
            // through to ReadAttribute, which finds no name there and fails.
            if (c == '/' && tag->kind == kXmlStartTag && pos_ + 1 < text_.size() &&
                text_[pos_ + 1] == '>') {
                tag->kind = kXmlEmptyTag;
                pos_ += 2;
                return true;
            }
            if (tag->kind == kXmlEndTag) {
                return Fail("an end tag with more than a name", pos_);
            }
            if (!ReadAttribute(tag)) {
                return false;
            }
        }
    }

    // name="value" or name='value', with optional space around the '='.
    bool ReadAttribute(SXmlTag* tag) {
        size_t start = pos_;
        std::string name = ReadName();
        SkipSpace();
        if (name.empty() || pos_ >= text_.size() || text_[pos_] != '=') {
            return Fail("a malformed attribute", start);
        }
        ++pos_;
        SkipSpace();
        if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
            return Fail("an attribute value without quotes", start);
        }
        char quote = text_[pos_++];
        // Only the quote character that opened the value ends it, so the value may hold the other
        // quote or a '>' without ending the tag.
        size_t end = text_.find(quote, pos_);
        if (end == std::string::npos) {
            return Fail("an attribute value cut short", start);
        }
        // When an attribute is repeated within a tag, the last value replaces the earlier one.
        tag->attributes[name] = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

    bool Run(const std::function<void(const SXmlTag&)>& onTag) {
        std::vector<std::string> open;
        // One object is reused for all tags, so a callback that wants to keep a tag has to copy
        // it.
        SXmlTag tag;
        for (;;) {
            pos_ = text_.find('<', pos_);
            if (pos_ == std::string::npos) {
                break;
            }
            bool skipped = false;
            for (const SSkipped& s : kSkipped) {
                if (text_.compare(pos_, std::char_traits<char>::length(s.open), s.open) == 0) {
                    size_t end = text_.find(s.close, pos_ + 1);
                    if (end == std::string::npos) {
                        return Fail(std::string("a ") + s.open + " cut short", pos_);
                    }
                    pos_ = end + std::char_traits<char>::length(s.close);
                    skipped = true;
                    break;
                }
            }
            if (skipped) {
                continue;
            }
            size_t start = pos_;
            if (!ReadTag(&tag)) {
                return false;
            }
            if (tag.kind == kXmlEndTag) {
                if (open.empty() || open.back() != tag.name) {
                    return Fail("</" + tag.name + "> closes " +
                                    (open.empty() ? "nothing" : "<" + open.back() + ">"),
                                start);
                }
                // Popping before the depth is taken gives an end tag the same depth as its start
                // tag: in <a><b/></a> the depths are 0, 1 and 0.
                open.pop_back();
                tag.depth = static_cast<int>(open.size());
                onTag(tag);
                continue;
            }
            tag.depth = static_cast<int>(open.size());
            // Depths 0 to kMaxXmlDepth - 1 pass. The check precedes onTag, so the tag that is too
            // deep is not handed on.
            if (tag.depth >= kMaxXmlDepth) {
                return Fail("nesting deeper than " + std::to_string(kMaxXmlDepth), start);
            }
            onTag(tag);
            // An empty-element tag has no end tag to pop it, so it must not go on the stack.
            if (tag.kind == kXmlStartTag) {
                open.push_back(tag.name);
            }
        }
        if (!open.empty()) {
            return Fail("<" + open.back() + "> left open", text_.size());
        }
        return true;
    }

  private:
    // A reference, not a copy: the text must outlive the scanner, as it does within ReadXmlTags.
    const std::string& text_;
    std::string* error_;
    size_t pos_ = 0;
};

}  // namespace

bool ReadXmlTags(const std::string& text, const std::function<void(const SXmlTag&)>& onTag,
                 std::string* error) {
    CTagScanner scanner(text, error);
    return scanner.Run(onTag);
}
