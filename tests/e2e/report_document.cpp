/*
 * Parses a flat JSON object of string members in one forward pass and looks members up by name.
 * ReadReportDocument follows the object's grammar, while CReader keeps the position in the text
 * and moves it on as tokens are accepted, so its calls must come in the document's order. A
 * mismatch ends the parse with false; nothing backtracks.
 */
#include "tests/e2e/report_document.h"

#include <cstdlib>

namespace {

class CReader {
  public:
    explicit CReader(const std::string& text) : text(text) {}

    void SkipSpace() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
            ++at;
        }
    }
    // Leaves a character that does not match in place, so the caller can try another token, as the
    // check for an empty object does.
    bool Take(char c) {
        SkipSpace();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool AtEnd() {
        SkipSpace();
        return at == text.size();
    }
    bool String(std::string& value) {
        value.clear();
        if (!Take('"')) {
            return false;
        }
        // Spaces inside the quotes are kept, since only Take and AtEnd skip them. Leaving the loop
        // means the closing quote was missing.
        while (at < text.size()) {
            unsigned char c = static_cast<unsigned char>(text[at++]);
            if (c == '"') {
                return true;
            }
            if (c < 0x20) {
                return false;  // control bytes must be escaped
            }
            if (c != '\\') {
                value.push_back(static_cast<char>(c));
            } else if (!Escape(value)) {
                return false;
            }
        }
        return false;
    }

  private:
    bool Escape(std::string& value) {
        if (at >= text.size()) {
            return false;
        }
        char c = text[at++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                value.push_back(c);
                return true;
            case 'b':
                value.push_back('\b');
                return true;
            case 'f':
                value.push_back('\f');
                return true;
            case 'n':
                value.push_back('\n');
                return true;
            case 'r':
                value.push_back('\r');
                return true;
            case 't':
                value.push_back('\t');
                return true;
            case 'u':
                return Unicode(value);
            default:
                return false;
        }
    }
    // A \uXXXX escape below U+0800 (the document's escapes are control
    // bytes); surrogates are not expected in a driver report.
    bool Unicode(std::string& value) {
        if (at + 4 > text.size()) {
            return false;
        }
        std::string hex = text.substr(at, 4);
        char* end = nullptr;
        unsigned long code = std::strtoul(hex.c_str(), &end, 16);
        // strtoul stops at the first character that is not a hex digit, so 12G4 leaves end two
        // characters in and is refused.
        if (end != hex.c_str() + 4) {
            return false;
        }
        at += 4;
        if (code < 0x80) {
            value.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            value.push_back(static_cast<char>(0xC0 | (code >> 6)));
            value.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            return false;
        }
        return true;
    }

    // A reference, not a copy: the text must outlive the reader.
    const std::string& text;
    size_t at = 0;
};

}  // namespace

bool ReadReportDocument(const std::string& text, CReportMembers& members) {
    members.clear();
    CReader reader(text);
    if (!reader.Take('{')) {
        return false;
    }
    if (reader.Take('}')) {
        return reader.AtEnd();
    }
    // A comma demands another member: in {"a":"1",} the loop runs again and String fails on the
    // brace.
    do {
        std::string name, value;
        if (!reader.String(name) || !reader.Take(':') || !reader.String(value)) {
            return false;
        }
        members.emplace_back(name, value);
    } while (reader.Take(','));
    return reader.Take('}') && reader.AtEnd();
}

// The first match wins when a name occurs twice, because the reader keeps duplicates. An empty
// result means either a missing member or an empty value.
std::string MemberValue(const CReportMembers& members, const std::string& name) {
    for (const auto& member : members) {
        if (member.first == name) {
            return member.second;
        }
    }
    return std::string();
}
