/*
 * Turns JSON text into a tree of SJsonValue by recursive descent over one cursor, `at`. ParseJson
 * clears the caller's value and runs a CJsonParser once; ParseDocument reads one value and then
 * insists that the text is used up. ParseValue picks a reader by the first character, and the
 * object and array readers call it back for their contents, one level deeper. A failing reader
 * returns false up the whole chain, and the first reason recorded is the one reported. The tree
 * may be partly filled by then.
 */
#include "tests/support/json_tree.h"

#include <cstdlib>

namespace {

// The outermost value has depth 0, so 65 arrays may stand inside each other, and a value within
// the innermost is refused. Each level is a recursive call, so unlimited nesting could exhaust the
// stack.
constexpr int kMaxDepth = 64;

// Serves one document: `at` and `error` are not reset, and the text is held by reference, so it
// must outlive the parser.
class CJsonParser {
  public:
    explicit CJsonParser(const std::string& text) : text(text) {}

    bool ParseDocument(SJsonValue& value, std::string& error) {
        // The comma expression skips trailing white space before the end test, so "1 " passes
        // while "1 2" stops with `at` at 2.
        const bool ok = ParseValue(value, 0) && (SkipSpace(), at == text.size());
        if (!ok) {
            // An empty member error means that the value was read and just the end test failed.
            // Plain `error` would name the parameter here, hence `this->error`.
            error = this->error.empty() ? "text after the value at " + std::to_string(at)
                                        : this->error;
        }
        return ok;
    }

  private:
    bool Fail(const std::string& what) {
        // The innermost reader fails first and knows the precise cause, so what its callers add
        // later is dropped.
        if (error.empty()) {
            error = what + " at " + std::to_string(at);
        }
        return false;
    }

    void SkipSpace() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
            ++at;
        }
    }

    bool Literal(const char* word) {
        const std::string expected(word);
        // compare looks at no more than the characters left, so a cut-off "tru" is simply unequal.
        // What follows the word is the caller's matter: for "truex" ParseDocument objects at 4.
        if (text.compare(at, expected.size(), expected) != 0) {
            return Fail("unknown word");
        }
        at += expected.size();
        return true;
    }

    bool ParseValue(SJsonValue& value, int depth) {
        if (depth > kMaxDepth) {
            return Fail("nested too deeply");
        }
        SkipSpace();
        if (at >= text.size()) {
            return Fail("value expected");
        }
        switch (text[at]) {
            case '{':
                return ParseObject(value, depth);
            case '[':
                return ParseArray(value, depth);
            case '"':
                value.kind = SJsonValue::EKind::kString;
                return ParseString(value.text);
            case 't':
                value.kind = SJsonValue::EKind::kBool;
                value.boolean = true;
                return Literal("true");
            case 'f':
                // `boolean` keeps its initial false, as `kind` keeps kNull for null below, so
                // ParseValue must be given a fresh value.
                value.kind = SJsonValue::EKind::kBool;
                return Literal("false");
            case 'n':
                return Literal("null");
            default:
                return ParseNumber(value);
        }
    }

    bool ParseNumber(SJsonValue& value) {
        const char* start = text.c_str() + at;
        char* end = nullptr;
        value.kind = SJsonValue::EKind::kNumber;
        value.number = std::strtod(start, &end);
        // `end` stays at `start` when no number begins here, as at the ']' of "[1,]". strtod
        // accepts a leading '+' or '.', which JSON does not, so those are refused separately.
        if (end == start || *start == '+' || *start == '.') {
            return Fail("value expected");
        }
        at += static_cast<size_t>(end - start);
        return true;
    }

    bool ParseObject(SJsonValue& value, int depth) {
        value.kind = SJsonValue::EKind::kObject;
        ++at;
        SkipSpace();
        if (at < text.size() && text[at] == '}') {
            ++at;
            return true;
        }
        for (;;) {
            SkipSpace();
            std::string name;
            if (at >= text.size() || text[at] != '"' || !ParseString(name)) {
                return Fail("member name expected");
            }
            SkipSpace();
            if (at >= text.size() || text[at] != ':') {
                return Fail("':' expected");
            }
            ++at;
            // The member is added before its value is read, so that the nested reader fills it in
            // place. Deeper levels grow their own vectors, not this one, which keeps the reference
            // valid. A repeated name is added again, and Find returns the first.
            value.members.emplace_back(name, SJsonValue());
            if (!ParseValue(value.members.back().second, depth + 1)) {
                return false;
            }
            SkipSpace();
            if (at < text.size() && text[at] == ',') {
                // After a comma the loop demands another name, which is what refuses a trailing
                // comma as in {"a":1,}.
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == '}') {
                ++at;
                return true;
            }
            return Fail("',' or '}' expected");
        }
    }

    bool ParseArray(SJsonValue& value, int depth) {
        value.kind = SJsonValue::EKind::kArray;
        ++at;
        SkipSpace();
        if (at < text.size() && text[at] == ']') {
            ++at;
            return true;
        }
        for (;;) {
            value.items.emplace_back();
            if (!ParseValue(value.items.back(), depth + 1)) {
                return false;
            }
            SkipSpace();
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == ']') {
                ++at;
                return true;
            }
            return Fail("',' or ']' expected");
        }
    }

    bool ReadHex4(unsigned& code) {
        if (at + 4 > text.size()) {
            return Fail("short \\u escape");
        }
        char* end = nullptr;
        const std::string digits = text.substr(at, 4);
        code = static_cast<unsigned>(std::strtoul(digits.c_str(), &end, 16));
        // strtoul stops at the first character that is no hex digit, so `end` must have passed all
        // four.
        if (end != digits.c_str() + 4) {
            return Fail("bad \\u escape");
        }
        at += 4;
        return true;
    }

    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            // Shifts bind tighter than | and &. For U+00E4, 0xE4 >> 6 is 3, giving C3, and the low
            // six bits, 0x24, give A4.
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool ParseEscape(std::string& out) {
        // Reads without a bounds check: ParseString has made sure that a character follows the
        // backslash.
        const char c = text[at++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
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
                break;
            default:
                return Fail("unknown escape");
        }
        unsigned code = 0;
        if (!ReadHex4(code)) {
            return false;
        }
        if (code >= 0xD800 && code < 0xDC00) {
            unsigned low = 0;
            if (text.compare(at, 2, "\\u") != 0 || (at += 2, !ReadHex4(low)) || low < 0xDC00 ||
                low >= 0xE000) {
                return Fail("lone surrogate");
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code < 0xE000) {
            return Fail("lone surrogate");
        }
        AppendUtf8(out, code);
        return true;
    }

    bool ParseString(std::string& out) {
        ++at;  // the opening quote
        while (at < text.size()) {
            const char c = text[at++];
            if (c == '"') {
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return Fail("raw control byte in a string");
            }
            if (c != '\\') {
                out += c;
            } else if (at >= text.size() || !ParseEscape(out)) {
                // This wording is reported just when the text ends after the backslash; otherwise
                // ParseEscape has already recorded its own reason.
                return Fail("bad escape");
            }
        }
        return Fail("unterminated string");
    }

    const std::string& text;
    size_t at = 0;
    std::string error;
};

}  // namespace

const SJsonValue* SJsonValue::Find(const std::string& name) const {
    for (const auto& member : members) {
        if (member.first == name) {
            return &member.second;
        }
    }
    return nullptr;
}

std::string SJsonValue::String(const std::string& name) const {
    const SJsonValue* member = Find(name);
    return member != nullptr && member->kind == EKind::kString ? member->text : std::string();
}

bool ParseJson(const std::string& text, SJsonValue& value, std::string& error) {
    value = SJsonValue();
    return CJsonParser(text).ParseDocument(value, error);
}
