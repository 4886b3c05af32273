/*
 * Gathers one run's findings in dependency order. The loader fills process-wide flags, and one
 * snapshot of them feeds the verdict, the feature rows and the diagnosis, so all three judge the
 * same state. The diagnosis comes last because it also takes the strings read earlier.
 */
#include "glprobe/probe_findings.h"

#include "glload/gl_loader.h"
#include "glprobe/driver_text.h"
#include "glprobe/loader_flags.h"
#include "glprobe/system_facts.h"
#include "platform/gl_hidden_context.h"

namespace {

SCoreProfile ReadCoreProfile() {
    const SCoreProfileInfo driver = ProbeCoreProfile();
    SCoreProfile coreProfile;
    coreProfile.available = driver.available;
    coreProfile.version = DriverText(driver.version.c_str());
    coreProfile.renderer = DriverText(driver.renderer.c_str());
    coreProfile.reason = driver.reason;
    return coreProfile;
}

}  // namespace

SProbeFindings ProbeCurrentContext() {
    // Has to come first: ReadGLInfo and ReadLoaderFlags both depend on what this call leaves
    // behind.
    InitGLLoader();
    SProbeFindings findings;
    findings.info = ReadGLInfo();
    findings.flags = ReadLoaderFlags();
    findings.verdict = DecideVerdict(findings.flags);
    findings.rows = DecideFeatureRows(findings.flags);
    findings.coreProfile = ReadCoreProfile();
    findings.diagnosisInput = ReadDiagnosisInput(findings.info, findings.flags);
    findings.diagnosis = Diagnose(findings.diagnosisInput);
    return findings;
}

std::string FormatCoreProfileLog(const SCoreProfile& coreProfile) {
    if (!coreProfile.available) {
        return "Core profile: no core profile (" + coreProfile.reason + ")\n";
    }
    return "Core profile: " + coreProfile.version + " (" + coreProfile.renderer + ")\n";
}
