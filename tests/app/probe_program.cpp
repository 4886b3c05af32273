/*
 * Runs the built program, or any other command, as a child and turns what it prints into values a
 * test can compare. Every child goes through RunCommand, so one time limit holds for the program
 * and for the Python validator alike. The checks take the probe's JSON, as text for the schema and
 * as a parsed tree for the row lines.
 */
#include "tests/app/probe_program.h"

namespace {

// Longest a probe (one context, the core-profile attempts) may take.
constexpr int kProbeTimeoutMs = 60000;

// Validates with the python3-jsonschema package, which knows nothing of the
// program.
constexpr char kValidator[] =
    "import json, sys, jsonschema\n"
    "schema = json.load(open(sys.argv[1]))\n"
    "jsonschema.Draft202012Validator.check_schema(schema)\n"
    "jsonschema.validate(json.load(sys.stdin), schema)\n";

}  // namespace

std::vector<std::string> ProgramCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {GLOAMTEST_PROGRAM_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

CProcessResult RunCommand(const std::vector<std::string>& command, const std::string& input) {
    CProcessResult result;
    RunProcess(command, input, result, kProbeTimeoutMs);
    return result;
}

CProcessResult RunProgram(const std::vector<std::string>& arguments) {
    return RunCommand(ProgramCommand(arguments));
}

std::string SchemaProblems(const std::string& json) {
    // The exit status alone decides. A missing package, a faulty schema or input that is not JSON
    // also ends Python with a nonzero status, so each counts as a problem, and the prefix keeps
    // the answer from being empty even when the child printed nothing.
    const CProcessResult result =
        RunCommand({"/usr/bin/python3", "-c", kValidator, GLOAMTEST_PROBE_SCHEMA_PATH}, json);
    return result.exitCode == 0 ? std::string() : "validator: " + result.err + result.out;
}

std::string RowLinesOf(const SJsonValue& probe) {
    std::string lines;
    const SJsonValue* features = probe.Find("features");
    if (features == nullptr) {
        return lines;
    }
    for (const SJsonValue& row : features->items) {
        const std::string result = row.String("result");
        lines += row.String("name");
        if (result == "pass") {
            lines += ": PASS!\n";
            continue;
        }
        // Any result other than "pass" and "conditional" is written as a failure. A row without
        // requirements still gets its brackets, as "()".
        lines += result == "conditional" ? ": PASS? (" : ": FAIL! (";
        const SJsonValue* requirements = row.Find("requirements");
        for (size_t i = 0; requirements != nullptr && i < requirements->members.size(); ++i) {
            const auto& requirement = requirements->members[i];
            lines += (i > 0 ? ", " : "") + requirement.first + ": " +
                     (requirement.second.boolean ? "true" : "false");
        }
        lines += ")\n";
    }
    return lines;
}

int ExitStatusForResult(const std::string& result) {
    if (result == "bonus" || result == "pass") {
        return 0;
    }
    return result == "conditional" ? 3 : 1;
}
