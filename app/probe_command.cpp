/*
 * Runs one command from the command line and turns its outcome into an exit status. The probe
 * collects its findings while a hidden context exists and prints them once that context is gone. A
 * usage error prints its message and the usage text on standard error and returns kExitNoProbe, as
 * a probe without a context does.
 */
#include "app/probe_command.h"

#include <cstdio>
#include <string>

#include "app/probe_output.h"
#include "glprobe/probe_findings.h"
#include "platform/console.h"
#include "platform/gl_hidden_context.h"

namespace {

void Print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

int Probe(bool json) {
    SProbeFindings findings;
    {
        // Standard output carries the findings alone: what the driver says
        // meanwhile goes to standard error.
        const CStandardOutputToError driverOutput;
        // Declared after driverOutput, so it is destroyed first, while that object still exists.
        CHiddenGLContext context;
        if (!context.Create()) {
            Print(stderr, "gloamtest: no OpenGL context: " + context.Error() + "\n");
            return kExitNoProbe;
        }
        findings = ProbeCurrentContext();
    }
    // The findings outlive the block above, so they can be printed here.
    Print(stdout, json ? FormatProbeJson(findings, GLOAMTEST_VERSION) : FormatProbeText(findings));
    return ProbeExitStatus(findings.verdict.icon);
}

}  // namespace

int RunCommand(const SCommandLine& line) {
    AttachParentConsole();
    switch (line.command) {
        case ECommand::kProbe:
            return Probe(line.json);
        case ECommand::kHelp:
            Print(stdout, UsageText());
            return 0;
        case ECommand::kVersion:
            Print(stdout, std::string("gloamtest ") + GLOAMTEST_VERSION + "\n");
            return 0;
        case ECommand::kUsageError:
        case ECommand::kWindow:
            break;
    }
    Print(stderr, "gloamtest: " + line.error + "\n" + UsageText());
    return kExitNoProbe;
}
