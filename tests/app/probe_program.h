// The program's probe run as a child, and checks of what it prints that do
// not use the program's own code: the schema through an independent JSON
// Schema validator, and the rows' log lines rebuilt from the JSON.
#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/json_tree.h"

// Runs the built gloamtest with `arguments` in the test's environment.
CProcessResult RunProgram(const std::vector<std::string>& arguments);
// Runs `command` (a full argv) with `input` on its standard input and waits
// for its end.
CProcessResult RunCommand(const std::vector<std::string>& command, const std::string& input = "");

// The full argv of the built gloamtest with `arguments`.
std::vector<std::string> ProgramCommand(const std::vector<std::string>& arguments);

// Empty when `json` is valid against docs/probe-schema.json, else the
// validator's complaint.
std::string SchemaProblems(const std::string& json);

// "NAME: PASS!", "NAME: PASS? (A: true, B: false)", "NAME: FAIL! (...)" per
// row of the JSON's features, as the window's log writes them.
std::string RowLinesOf(const SJsonValue& probe);

// The verdict's "result" for an exit status the program must give.
int ExitStatusForResult(const std::string& result);
