/*
 * Turns a probe's findings into log text, a JSON object or an exit status. The JSON is built by
 * joining strings: small helpers quote and name the values, one builder for each nested part
 * returns finished JSON, and FormatProbeJson sets those parts into the outer object. Nothing here
 * keeps state between calls, so the functions can be called in any order.
 */
#include "app/probe_output.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "diagnosis/adapter_names.h"
#include "glload/extension_list.h"
#include "verdict/feature_row_text.h"
#include "webapi/stats_writer.h"

namespace {

// The text is escaped before the outer quotes go on, so those two quotes stay plain and delimit
// the JSON string.
std::string Quoted(const std::string& text) {
    return "\"" + JsonEscape(text) + "\"";
}

// The value goes in as it is, so it must already be JSON: text passes through Quoted first, while
// true, false, numbers and nested objects are given bare. Member("available", "false") gives
// "available":false, a boolean and not a string.
std::string Member(const char* name, const std::string& value) {
    return Quoted(name) + ":" + value;
}

std::string Array(const std::vector<std::string>& values) {
    std::string array = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        // The comma goes before each value except the first, so an empty list gives [] and two
        // names give ["a","b"].
        array += (i > 0 ? "," : "") + Quoted(values[i]);
    }
    return array + "]";
}

std::string NameList(const std::string& spaceSeparated) {
    return Array(SplitExtensionString(spaceSeparated.c_str()));
}

// These words are part of the JSON layout that readers match on. Fail leaves the switch and shares
// the final return, so a value outside the enumeration also reads as "fail".
const char* VerdictResult(EVerdictIcon icon) {
    switch (icon) {
        case EVerdictIcon::Bonus:
            return "bonus";
        case EVerdictIcon::Pass:
            return "pass";
        case EVerdictIcon::Maybe:
            return "conditional";
        case EVerdictIcon::Fail:
            break;
    }
    return "fail";
}

const char* RowResult(const SFeatureResult& row) {
    // The pass is tested first, so a row with both flags set is a "pass"; reservations count only
    // for a row that does not pass.
    return row.passes ? "pass" : row.reservations ? "conditional" : "fail";
}

std::string CoreProfileJson(const SCoreProfile& coreProfile) {
    // The two shapes differ: without a core profile the object has a reason and no version or
    // renderer, so a reader has to look at "available" first.
    if (!coreProfile.available) {
        return "{" + Member("available", "false") + "," +
               Member("reason", Quoted(coreProfile.reason)) + "}";
    }
    return "{" + Member("available", "true") + "," +
           Member("version", Quoted(coreProfile.version)) + "," +
           Member("renderer", Quoted(coreProfile.renderer)) + "}";
}

std::string RowJson(const SFeatureResult& row) {
    std::string requirements = "{";
    for (const auto& entry : row.requirements) {
        // A length above 1 means that something already follows the opening brace, so the first
        // entry gets no comma.
        requirements += (requirements.size() > 1 ? "," : "") + Quoted(entry.first) + ":" +
                        (entry.second ? "true" : "false");
    }
    requirements += "}";
    // The window shows a note beside a conditional pass only.
    const bool conditional = !row.passes && row.reservations;
    // The reason member is written for every row, empty unless the pass is conditional, so the
    // object has the same members each time.
    return "{" + Member("name", Quoted(row.name)) + "," +
           Member("result", Quoted(RowResult(row))) + "," +
           Member("reason", Quoted(conditional ? row.reason : "")) + "," +
           Member("requirements", requirements) + "}";
}

std::string Hex4(uint16_t value) {
    char digits[8];
    // Pads with zeros to four lower-case digits: 0x2 becomes "0002". A 16-bit value never needs
    // more than four, so the buffer has room for them and the terminator.
    std::snprintf(digits, sizeof digits, "%04x", value);
    return digits;
}

std::string AdaptersJson(const SDiagnosisInput& input) {
    std::string adapters = "[";
    for (size_t i = 0; i < input.adapters.size(); ++i) {
        const SAdapterFacts& adapter = input.adapters[i];
        // A vendor ID of 0 leaves both ID strings empty, whatever the device ID holds. The tested
        // adapter is found by its index, so a testedAdapter outside the list, such as -1, marks
        // none as tested.
        adapters +=
            std::string(i > 0 ? "," : "") + "{" + Member("name", Quoted(AdapterLogName(adapter))) +
            "," + Member("vendorId", Quoted(adapter.vendorId != 0 ? Hex4(adapter.vendorId) : "")) +
            "," + Member("deviceId", Quoted(adapter.vendorId != 0 ? Hex4(adapter.deviceId) : "")) +
            "," + Member("primary", adapter.primary ? "true" : "false") + "," +
            Member("tested", static_cast<int>(i) == input.testedAdapter ? "true" : "false") + "}";
    }
    return adapters + "]";
}

std::string DiagnosisJson(const SDiagnosis& diagnosis) {
    std::string reasons = "[";
    for (size_t i = 0; i < diagnosis.reasons.size(); ++i) {
        // The conversion to std::string is needed because + cannot join two C strings.
        reasons += std::string(i > 0 ? "," : "") + "{" +
                   Member("feature", Quoted(diagnosis.reasons[i].feature)) + "," +
                   Member("text", Quoted(diagnosis.reasons[i].text)) + "}";
    }
    reasons += "]";
    return "{" + Member("situation", Quoted(SituationKey(diagnosis.situation))) + "," +
           Member("advice", Quoted(diagnosis.advice)) + "," +
           Member("link", Quoted(diagnosis.link)) + "," + Member("reasons", reasons) + "}";
}

}  // namespace

std::string FormatProbeText(const SProbeFindings& findings) {
    std::string text = FormatGLInfoLog(findings.info) + FormatCoreProfileLog(findings.coreProfile) +
                       findings.diagnosis.log;
    text += std::string("Game will run: ") + findings.verdict.word + "\n";
    for (const SFeatureResult& row : findings.rows) {
        text += FeatureRowLogLine(row.name, row.passes, row.reservations, row.requirements);
    }
    return text;
}

std::string FormatProbeJson(const SProbeFindings& findings, const std::string& programVersion) {
    const CGLInfo& info = findings.info;
    std::string rows = "[";
    for (size_t i = 0; i < findings.rows.size(); ++i) {
        rows += (i > 0 ? "," : "") + RowJson(findings.rows[i]);
    }
    rows += "]";
    const std::string verdict = "{" + Member("text", Quoted(findings.verdict.word)) + "," +
                                Member("result", Quoted(VerdictResult(findings.verdict.icon))) +
                                "}";
    return "{" + Member("schemaVersion", std::to_string(kProbeSchemaVersion)) + "," +
           Member("program", "{" + Member("name", Quoted("gloamtest")) + "," +
                                 Member("version", Quoted(programVersion)) + "}") +
           "," + Member("platform", Quoted(info.platformName)) + "," +
           Member("vendor", Quoted(info.vendor)) + "," + Member("renderer", Quoted(info.renderer)) +
           "," + Member("version", Quoted(info.version)) + "," +
           Member("extensions", NameList(info.glExtensionsForReport)) + "," +
           Member("platformExtensions", NameList(info.platformExtensionsForReport)) + "," +
           Member("coreProfile", CoreProfileJson(findings.coreProfile)) + "," +
           Member("verdict", verdict) + "," + Member("features", rows) + "," +
           Member("adapters", AdaptersJson(findings.diagnosisInput)) + "," +
           Member("diagnosis", DiagnosisJson(findings.diagnosis)) + "}\n";
}

int ProbeExitStatus(EVerdictIcon icon) {
    // Bonus and Pass share status 0, so a script that checks only for zero treats a conditional
    // pass, status 3, as not passed.
    switch (icon) {
        case EVerdictIcon::Bonus:
        case EVerdictIcon::Pass:
            return kExitRuns;
        case EVerdictIcon::Maybe:
            return kExitPushingIt;
        case EVerdictIcon::Fail:
            break;
    }
    return kExitFails;
}
