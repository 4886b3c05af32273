// Whole test runs on the real Mesa driver. Mesa reads its version and
// extension overrides once per process, so each driver setting runs in a
// fresh copy of this test program: main() registers the run for the setting
// named in kWholeRunCaseVariable instead of the ordinary tests.
#pragma once

// Names the driver setting a child process runs; unset in the parent.
inline constexpr char kWholeRunCaseVariable[] = "GLOAMTEST_WHOLE_RUN_CASE";

// Registers the child's test for the named setting; false for an unknown name.
bool RegisterWholeRunChild(const char* caseName);
