// What the program itself would have shown for a stored report: its verdict
// and feature rows, decided by the program's own verdict library from the
// report's GL version and extension lists. Worked out once, when the report
// arrives, and kept beside it.
#pragma once

#include <map>
#include <string>
#include <vector>

// One letter per feature row outcome, in the rows' order.
constexpr char kRowPass = 'P';
constexpr char kRowConditional = 'C';
constexpr char kRowFail = 'F';

struct CReportResults {
    std::string verdict;      // the word after "Game will run: "
    std::string rowOutcomes;  // kRowPass, kRowConditional or kRowFail per feature row
    // Some feature row fails; then `missingExtensions` lists the tracked GL
    // extensions the driver lacks whose presence alone would change a row.
    bool failing = false;
    std::vector<std::string> missingExtensions;
    std::string renderer;
    std::string glVersion;
    // The rest of what the machine's driver said, and the machine's name:
    // a machine is an account's host name, and these with the renderer and
    // version make its signature (apiserver/store/machine_store.h).
    std::string vendor;
    std::string platform;
    std::string extensions;
    std::string platformExtensions;
    std::string hostName;
};

// `members` is a parsed "glStats" document (webapi/stats_reader.h).
CReportResults JudgeReport(const std::map<std::string, std::string>& members);

// The feature rows' names, in the order of CReportResults::rowOutcomes.
std::vector<std::string> FeatureRowNames();
