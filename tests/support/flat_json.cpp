/*
 * Parses the text in one forward pass and hands back its pairs in the order they appear.
 * ReadFlatJsonObject empties the caller's vector, and Object then asks Take for punctuation and
 * String for names and values; all of them share the cursor pos, which never moves back. The first
 * mismatch ends the parse with false. Pairs read before it stay in the vector, so callers must
 * look at the result before using them.
 */
#include "tests/support/flat_json.h"

#include <cstdlib>

namespace {

class CReader {
  public:
    explicit CReader(const std::string& text) : text(text) {}

    bool Object(CJsonMembers& members) {
        if (!Take('{')) {
            return false;
        }
        if (Take('}')) {
            // Success needs the cursor at the very end: "{}{}" stops at 2 of 4 bytes and is
            // refused.
            return pos == text.size();
        }
        for (;;) {
            // Both strings start empty on each turn because String appends to what it is given.
            std::string name;
            std::string value;
            if (!String(name) || !Take(':') || !String(value)) {
                return false;
            }
            // A repeated name is kept as a further pair, not merged or refused.
            members.emplace_back(name, value);
            if (Take('}')) {
                return pos == text.size();
            }
            if (!Take(',')) {
                return false;
            }
        }
    }

  private:
    // A mismatch leaves pos where it was, so Object can try '}' first and then ',' on the same
    // byte.
    bool Take(char c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }

    bool String(std::string& out) {
        if (!Take('"')) {
            return false;
        }
        while (pos < text.size()) {
            // Without the unsigned cast, UTF-8 bytes such as 0xC3 would be negative where char is
            // signed and would fail the control byte test below.
            const unsigned char c = static_cast<unsigned char>(text[pos++]);
            if (c == '"') {
                return true;
            }
            if (c < 0x20) {
                return false;  // raw control bytes are not allowed in JSON strings
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (pos >= text.size()) {
                return false;
            }
            const char e = text[pos++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    if (pos + 4 > text.size()) {
                        return false;
                    }
                    const std::string hex = text.substr(pos, 4);
                    char* end = nullptr;
                    const long code = std::strtol(hex.c_str(), &end, 16);
                    if (end != hex.c_str() + 4 || code >= 0x80) {
                        return false;  // the report escapes only ASCII this way
                    }
                    out += static_cast<char>(code);
                    pos += 4;
                    break;
                }
                default:
                    return false;
            }
        }
        // The text ran out before a closing quote.
        return false;
    }

    // Held by reference, so the text must outlive the reader; ReadFlatJsonObject uses its reader
    // within a single expression.
    const std::string& text;
    size_t pos = 0;
};

}  // namespace

bool ReadFlatJsonObject(const std::string& text, CJsonMembers& members) {
    members.clear();
    return CReader(text).Object(members);
}
