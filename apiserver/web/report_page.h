// One stored report's page for the studio: who sent it and when, the
// verdict and feature rows the program decided, the diagnosis the program
// would show as far as the report's GL strings tell it, and the document
// itself laid out for reading. No script; every text from the report is
// escaped.
#pragma once

#include <string>
#include <vector>

#include "apiserver/store/report_store.h"

// `rowNames` names the feature rows in the order of the report's outcomes.
std::string RenderReportPage(const CStoredReport& report, const std::vector<std::string>& rowNames);

// The id in a report page's path ("/studio/reports/12" -> 12): digits only,
// without leading zeros; false for anything else.
bool ReportPageId(const std::string& path, int64_t& id);
