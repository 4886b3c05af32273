/*
 * Lays out JSON in one pass over its characters, without parsing or checking it. Two flags track
 * whether the pass is inside a string, where characters are copied as they are; outside, brackets
 * and commas set the depth and the line breaks. {"a":[]} becomes three lines, with "a": []
 * indented by two spaces in the middle.
 */
#include "apiserver/web/json_layout.h"

namespace {

constexpr size_t kIndent = 2;

}  // namespace

std::string IndentJson(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    // Reads `depth` when called, so the depth must be changed before the call.
    auto newLine = [&] { out += "\n" + std::string(depth * kIndent, ' '); };
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            out.push_back(c);
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                out.push_back(c);
                break;
            case '{':
            case '[': {
                out.push_back(c);
                // An empty object or array stays on its line.
                size_t next = text.find_first_not_of(" \t\r\n", at + 1);
                // Leaves without raising the depth; the closing bracket then finds the opening one
                // at the end of `out` and does not lower it either.
                if (next != std::string::npos && (text[next] == '}' || text[next] == ']')) {
                    break;
                }
                ++depth;
                newLine();
                break;
            }
            case '}':
            case ']':
                if (!out.empty() && out.back() != '{' && out.back() != '[') {
                    // Stops at 0, so surplus closing brackets cannot wrap the unsigned depth round
                    // to a huge indent.
                    depth = depth > 0 ? depth - 1 : 0;
                    newLine();
                }
                out.push_back(c);
                break;
            case ',':
                out.push_back(c);
                newLine();
                break;
            case ':':
                out += ": ";
                break;
            case ' ':
            case '\t':
            case '\r':
            case '\n':
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}
