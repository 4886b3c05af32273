// The studio's page: the stored reports summarised as plain HTML with an
// inline SVG chart of the verdicts. No script; every text from the reports is
// escaped.
#pragma once

#include <string>
#include <vector>

#include "apiserver/store/api_database.h"

// Where one stored report's page is: this, then its id.
constexpr char kStudioReportsPath[] = "/studio/reports/";

// `rowNames` names the feature rows in the order of the summaries' rows.
// Shares count `machines`; the reports stand beside. `sections` is the
// HTML of the page's forms with their answers (RenderWhatIf, RenderTrends),
// `filters` that of its filters (RenderFilters), shown before the shares.
std::string RenderStudioPage(const CReportSummary& summary, const SMachineSummary& machines,
                             const std::vector<std::string>& rowNames,
                             const std::string& sections, const std::string& filters = "");

// The document's start up to its heading `title`, with the one style element
// that the policy allows; every studio page begins with it.
std::string StudioPageHead(const std::string& title);

// The feature rows' outcomes as words ("pass", "pass?", "fail"), each with
// its row's name as its title.
std::string OutcomeWords(const std::string& outcomes, const std::vector<std::string>& rowNames);

// The page's Content-Security-Policy: nothing may load or run; only its own
// style element applies, and forms go only to the page's own origin.
std::string StudioPagePolicy();

// "12.5%" of `whole`; 0.0% of nothing.
std::string Percent(int64_t part, int64_t whole);

// `text` with &, <, >, " and ' written as character references.
std::string HtmlEscape(const std::string& text);
