#include "app/probe_output.h"

#include <vector>

#include "webapi/stats_writer.h"
#include "glload/extension_list.h"
#include "verdict/feature_row_text.h"

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + JsonEscape(text) + "\"";
}

std::string Member(const char* name, const std::string& value) {
    return Quoted(name) + ":" + value;
}

std::string Array(const std::vector<std::string>& values) {
    std::string array = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        array += (i > 0 ? "," : "") + Quoted(values[i]);
    }
    return array + "]";
}

std::string NameList(const std::string& spaceSeparated) {
    return Array(SplitExtensionString(spaceSeparated.c_str()));
}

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
    return row.passes ? "pass" : row.reservations ? "conditional" : "fail";
}

std::string CoreProfileJson(const SCoreProfile& coreProfile) {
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
        requirements += (requirements.size() > 1 ? "," : "") + Quoted(entry.first) + ":" +
                        (entry.second ? "true" : "false");
    }
    requirements += "}";
    // The window shows a note beside a conditional pass only.
    const bool conditional = !row.passes && row.reservations;
    return "{" + Member("name", Quoted(row.name)) + "," +
           Member("result", Quoted(RowResult(row))) + "," +
           Member("reason", Quoted(conditional ? row.reason : "")) + "," +
           Member("requirements", requirements) + "}";
}

}  // namespace

std::string FormatProbeText(const SProbeFindings& findings) {
    std::string text = FormatGLInfoLog(findings.info) + FormatCoreProfileLog(findings.coreProfile);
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
           Member("verdict", verdict) + "," + Member("features", rows) + "}\n";
}

int ProbeExitStatus(EVerdictIcon icon) {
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
