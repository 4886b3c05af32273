/*
 * Rebuilds the diagnosis library's input from the members of a parsed report and returns what
 * Diagnose makes of it. The strings are passed on as they are, while the version and both
 * extension lists are turned into capability flags.
 */
#include "apiserver/reports/report_diagnosis.h"

#include "verdict/capability_flags.h"
#include "webapi/stats_document.h"
#include "webapi/stats_reader.h"

namespace {

// An absent member reads as an empty string, so a map with gaps still gives an input.
std::string Member(const std::map<std::string, std::string>& members, const char* name) {
    auto it = members.find(name);
    return it == members.end() ? std::string() : it->second;
}

}  // namespace

SDiagnosis DiagnoseReport(const std::map<std::string, std::string>& members) {
    SDiagnosisInput input;
    input.vendor = Member(members, kStatsVendor);
    input.renderer = Member(members, kStatsRenderer);
    input.version = Member(members, kStatsVersion);
    input.platform = Member(members, kStatsPlatform);
    input.flags =
        CapabilityFlagsFor(input.version, SplitExtensionList(Member(members, kStatsExtensions)),
                           SplitExtensionList(Member(members, kStatsPlatformExtensions)));
    return Diagnose(input);
}
