#include "util/flat_json.h"

#include <set>

#include "util/hex.h"
#include "util/utf8.h"

namespace {

constexpr unsigned char kFirstUnescaped = 0x20;
// High surrogates run from 0xD800 to 0xDBFF and low ones from 0xDC00 to 0xDFFF, so each constant
// is also the exclusive end of the range before it.
constexpr unsigned long kFirstHighSurrogate = 0xD800;
constexpr unsigned long kFirstLowSurrogate = 0xDC00;
constexpr unsigned long kAfterSurrogates = 0xE000;

class CReader {
  public:
    explicit CReader(const std::string& text) : text(text) {}

    bool Object(CJsonMembers& members) {
        if (!Take('{')) {
            return false;
        }
        if (Take('}')) {
            return AtEnd();
        }
        std::set<std::string> names;
        do {
            std::string name;
            std::string value;
            if (!String(name) || !Take(':') || !String(value) || !names.insert(name).second) {
                return false;
            }
            // The set holds its own copy of the name, so moving it out here is harmless.
            members.emplace_back(std::move(name), std::move(value));
        } while (Take(','));
        // A comma sends the loop back to demand another member, so a trailing comma fails there
        // and not here.
        return Take('}') && AtEnd();
    }

  private:
    void SkipSpace() {
        while (pos < text.size() &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
            ++pos;
        }
    }
    // On a mismatch only whitespace has been consumed, so the caller can go on to try another
    // token at the same place.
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

    // Only the opening quote goes through Take; after it bytes are read raw, so spaces inside the
    // string are kept. Text is appended to out, which must start empty.
    bool String(std::string& out) {
        if (!Take('"')) {
            return false;
        }
        while (pos < text.size()) {
            // Unsigned, or bytes from 0x80 up would be negative where char is signed and fail the
            // control-byte test below.
            const unsigned char c = static_cast<unsigned char>(text[pos++]);
            if (c == '"') {
                return true;
            }
            if (c < kFirstUnescaped) {
                return false;  // raw control bytes are not allowed in JSON strings
            }
            if (c != '\\') {
                out += static_cast<char>(c);
            } else if (!Escape(out)) {
                return false;
            }
        }
        // The text ended before a closing quote.
        return false;
    }

    bool Escape(std::string& out) {
        if (pos >= text.size()) {
            return false;
        }
        const char e = text[pos++];
        switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                return Unicode(out);
            default:
                return false;
        }
    }

    // Four hexadecimal digits after "\u".
    bool CodeUnit(unsigned long& code) {
        // The cursor is at most text.size(), so this subtraction cannot wrap.
        if (text.size() - pos < 4) {
            return false;
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigitValue(text[pos++]);
            if (digit < 0) {
                return false;
            }
            code = code * 16 + static_cast<unsigned long>(digit);
        }
        return true;
    }

    // A \uXXXX escape; a high surrogate must be followed by an escaped low
    // one, since a lone surrogate has no UTF-8 form.
    bool Unicode(std::string& out) {
        unsigned long code = 0;
        if (!CodeUnit(code) || (code >= kFirstLowSurrogate && code < kAfterSurrogates)) {
            return false;
        }
        if (code >= kFirstHighSurrogate && code < kFirstLowSurrogate) {
            unsigned long low = 0;
            if (text.compare(pos, 2, "\\u") != 0) {
                return false;
            }
            pos += 2;
            if (!CodeUnit(low) || low < kFirstLowSurrogate || low >= kAfterSurrogates) {
                return false;
            }
            code = 0x10000 + ((code - kFirstHighSurrogate) << 10) + (low - kFirstLowSurrogate);
        }
        AppendUtf8(static_cast<uint32_t>(code), out);
        return true;
    }

    const std::string& text;
    size_t pos = 0;
};

}  // namespace

bool ReadFlatJsonObject(const std::string& text, CJsonMembers& members) {
    members.clear();
    return CReader(text).Object(members);
}

// A missing member and one with an empty value look the same to the caller.
std::string MemberValue(const CJsonMembers& members, const std::string& name) {
    for (const auto& member : members) {
        if (member.first == name) {
            return member.second;
        }
    }
    return std::string();
}
