// The studio's page: the stored reports summarised as plain HTML with an
// inline SVG chart of the verdicts. No script; every text from the reports is
// escaped.
#pragma once

#include <string>
#include <vector>

#include "apiserver/store/api_database.h"

// `rowNames` names the feature rows in the order of the summaries' rows.
// Shares count `machines`; the reports stand beside.
std::string RenderStudioPage(const CReportSummary& summary, const SMachineSummary& machines,
                             const std::vector<std::string>& rowNames);

// The page's Content-Security-Policy: nothing may load or run; only its own
// style element applies.
std::string StudioPagePolicy();

// `text` with &, <, >, " and ' written as character references.
std::string HtmlEscape(const std::string& text);
