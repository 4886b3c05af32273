// ReadFlatJsonObject on arbitrary bytes: what it accepts has no name twice,
// is refused when cut before its closing brace, and reads back as the same
// members once written out again with JsonEscape.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "api/stats_document.h"
#include "fuzz_check.h"
#include "util/flat_json.h"

namespace {

std::string WriteObject(const CJsonMembers& members) {
    std::string text = "{";
    for (const auto& member : members) {
        text += (text.size() > 1 ? ",\"" : "\"") + JsonEscape(member.first) + "\":\"" +
                JsonEscape(member.second) + "\"";
    }
    return text + "}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CJsonMembers members;
    if (!ReadFlatJsonObject(text, members)) {
        return 0;
    }
    std::set<std::string> names;
    for (const auto& member : members) {
        Require(names.insert(member.first).second, "no name is accepted twice");
    }
    CJsonMembers cut;
    Require(!ReadFlatJsonObject(text.substr(0, text.rfind('}')), cut),
            "an object cut before its closing brace is refused");
    CJsonMembers again;
    Require(ReadFlatJsonObject(WriteObject(members), again), "the members written out read back");
    Require(again == members, "as the same members, in the same order");
    return 0;
}
