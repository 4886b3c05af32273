// ReadFlatJsonObject on arbitrary bytes: what it accepts has no name twice,
// is refused when cut before its closing brace, and reads back as the same
// members once written out again with JsonEscape. The report reader takes
// exactly the accepted objects that hold the seven members, with the same
// values.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "fuzz_check.h"
#include "util/flat_json.h"
#include "webapi/stats_document.h"
#include "webapi/stats_reader.h"
#include "webapi/stats_writer.h"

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
    std::map<std::string, std::string> report;
    const bool isReport = ReadStatsDocument(text, report);
    if (!ReadFlatJsonObject(text, members)) {
        Require(!isReport, "a report is a flat object");
        return 0;
    }
    std::set<std::string> names;
    for (const auto& member : members) {
        Require(names.insert(member.first).second, "no name is accepted twice");
    }
    bool hasAllMembers = true;
    for (const char* name : kStatsMembers) {
        hasAllMembers = hasAllMembers && names.count(name) == 1;
    }
    Require(isReport == hasAllMembers, "a report when it holds the seven members");
    if (isReport) {
        Require(report == std::map<std::string, std::string>(members.begin(), members.end()),
                "the report's members are the object's");
    }
    CJsonMembers cut;
    Require(!ReadFlatJsonObject(text.substr(0, text.rfind('}')), cut),
            "an object cut before its closing brace is refused");
    CJsonMembers again;
    Require(ReadFlatJsonObject(WriteObject(members), again), "the members written out read back");
    Require(again == members, "as the same members, in the same order");
    return 0;
}
