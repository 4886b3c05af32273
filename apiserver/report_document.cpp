/*
 * Parses a JSON object of string members in one forward pass and checks that the required names
 * are there. ParseReportDocument drives the grammar of braces, commas and colons, and CJsonReader
 * supplies the tokens, moving one shared position through the text. A failed token may leave that
 * position midway, so the parse is given up at the first failure and not retried.
 */
#include "apiserver/report_document.h"

#include "util/hex.h"

namespace {

constexpr unsigned char kFirstUnescaped = 0x20;
constexpr unsigned kSurrogateFirst = 0xd800;
constexpr unsigned kLowSurrogateFirst = 0xdc00;
constexpr unsigned kSurrogateEnd = 0xe000;

class CJsonReader {
  public:
    explicit CJsonReader(const std::string& text) : text(text) {}

    void SkipSpace() {
        while (pos < text.size() &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
            ++pos;
        }
    }
    // Consumes `c` when it is the next character after white space. On a mismatch only the white
    // space is consumed, so the caller can go on to test for another character.
    bool Take(char c) {
        SkipSpace();
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool AtEnd() {
        SkipSpace();
        return pos == text.size();
    }
    bool String(std::string& out) {
        out.clear();
        if (!Take('"')) {
            return false;
        }
        while (pos < text.size()) {
            // The unsigned cast matters: where char is signed, bytes from 0x80 up would be
            // negative and fail the control byte test below.
            unsigned char c = static_cast<unsigned char>(text[pos++]);
            if (c == '"') {
                return true;
            }
            if (c < kFirstUnescaped) {
                return false;
            }
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
            } else if (!Escape(out)) {
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

  private:
    bool Escape(std::string& out) {
        if (pos >= text.size()) {
            return false;
        }
        char c = text[pos++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out.push_back(c);
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u':
                return CodePoint(out);
            default:
                return false;
        }
    }
    bool Hex4(unsigned& value) {
        // `pos` does not pass the end of the text, so this subtraction cannot wrap around.
        if (text.size() - pos < 4) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = HexDigitValue(text[pos++]);
            if (digit < 0) {
                return false;
            }
            value = value * 16 + static_cast<unsigned>(digit);
        }
        return true;
    }
    // A \u escape, with a surrogate pair joined into one code point; a lone
    // surrogate has no UTF-8 form and is refused.
    bool CodePoint(std::string& out) {
        unsigned value = 0;
        if (!Hex4(value)) {
            return false;
        }
        if (value >= kSurrogateFirst && value < kSurrogateEnd) {
            unsigned low = 0;
            if (value >= kLowSurrogateFirst || text.compare(pos, 2, "\\u") != 0) {
                return false;
            }
            pos += 2;
            if (!Hex4(low) || low < kLowSurrogateFirst || low >= kSurrogateEnd) {
                return false;
            }
            value = 0x10000 + ((value - kSurrogateFirst) << 10) + (low - kLowSurrogateFirst);
        }
        AppendUtf8(value, out);
        return true;
    }
    static void AppendUtf8(unsigned value, std::string& out) {
        if (value < 0x80) {
            out.push_back(static_cast<char>(value));
        } else if (value < 0x800) {
            // Two bytes hold 11 bits: 0xe9 becomes c3 a9.
            out.push_back(static_cast<char>(0xc0 | (value >> 6)));
            out.push_back(static_cast<char>(0x80 | (value & 0x3f)));
        } else if (value < 0x10000) {
            // Three bytes hold 16 bits: 0x20ac becomes e2 82 ac.
            out.push_back(static_cast<char>(0xe0 | (value >> 12)));
            out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (value & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (value >> 18)));
            out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (value & 0x3f)));
        }
    }

    // A reference, so the text must outlive the reader.
    const std::string& text;
    size_t pos = 0;
};

}  // namespace

bool ParseReportDocument(const std::string& text, std::map<std::string, std::string>& out) {
    out.clear();
    CJsonReader reader(text);
    if (!reader.Take('{')) {
        return false;
    }
    // An empty object passes the grammar but fails the member check at the end.
    if (!reader.Take('}')) {
        do {
            std::string name;
            std::string value;
            // emplace reports false for a name already in the map, which refuses duplicates. After
            // a comma a name must follow, so a trailing comma as in {"a":"b",} fails here.
            if (!reader.String(name) || !reader.Take(':') || !reader.String(value) ||
                !out.emplace(name, value).second) {
                return false;
            }
        } while (reader.Take(','));
        if (!reader.Take('}')) {
            return false;
        }
    }
    // White space may follow the closing brace; other text may not.
    if (!reader.AtEnd()) {
        return false;
    }
    // Further names beyond the required ones are accepted and stay in `out`.
    for (const char* member : kReportMembers) {
        if (out.count(member) == 0) {
            return false;
        }
    }
    return true;
}
