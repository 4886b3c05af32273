/*
 * Builds the studio's HTML page for one stored report and reads the report's id from the page's
 * path. The page takes the verdict and row outcomes as they were stored, but works out the
 * diagnosis anew from the document each time. When the document cannot be read, a note replaces
 * the diagnosis and the text is shown as it came. Values are escaped where they are put into the
 * markup, not by the helper that builds a table row.
 */
#include "apiserver/web/report_page.h"

#include <limits>
#include <map>

#include "apiserver/reports/report_diagnosis.h"
#include "apiserver/web/json_layout.h"
#include "apiserver/web/studio_page.h"
#include "apiserver/web/utc_time.h"
#include "webapi/stats_reader.h"

namespace {

// Neither argument is escaped here: `name` has to be a fixed label and `valueHtml` finished HTML,
// which lets the verdict carry its own span.
std::string Row(const char* name, const std::string& valueHtml) {
    return std::string("<tr><th>") + name + "</th><td>" + valueHtml + "</td></tr>";
}

// The diagnosis from what the report carries (DiagnoseReport).
std::string DiagnosisSection(const std::map<std::string, std::string>& members,
                             const std::vector<std::string>& rowNames) {
    SDiagnosis diagnosis = DiagnoseReport(members);
    std::string html = "<h2>Diagnosis</h2><table id=\"diagnosis\">" +
                       Row("Situation", HtmlEscape(SituationKey(diagnosis.situation))) +
                       Row("Advice", diagnosis.advice.empty() ? "None: every row passed"
                                                              : HtmlEscape(diagnosis.advice));
    if (!diagnosis.link.empty()) {
        // As text: the page links to nothing outside the studio.
        html += Row("Driver page", HtmlEscape(diagnosis.link));
    }
    for (const SRowReason& reason : diagnosis.reasons) {
        size_t row = static_cast<size_t>(reason.row);
        // A reason whose row has no name shows its feature instead; a negative row, once cast to
        // size_t, lies past the end and is treated the same.
        const std::string name = row < rowNames.size() ? rowNames[row] : reason.feature;
        // Written out instead of calling Row, because this heading needs escaping.
        html +=
            "<tr><th>" + HtmlEscape(name) + "</th><td>" + HtmlEscape(reason.text) + "</td></tr>";
    }
    return html +
           "</table><p id=\"diagnosis-note\">Worked out from the report's GL strings and "
           "extension lists alone: a report does not carry the graphics adapters the system "
           "listed or whether the session was a remote one, so the program's own diagnosis on "
           "that machine may also name another adapter or a remote session.</p>";
}

}  // namespace

bool ReportPageId(const std::string& path, int64_t& id) {
    const std::string prefix = kStudioReportsPath;
    // A path shorter than the prefix compares as unequal, so the substr below cannot throw.
    if (path.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::string digits = path.substr(prefix.size());
    // digits10 is 18 for int64_t: any number of 18 digits fits, so stoll cannot overflow. Ids of
    // 19 digits are refused, even those that would fit.
    constexpr size_t kMaxDigits = std::numeric_limits<int64_t>::digits10;
    // Refusing a leading zero gives each report a single path, and rules out the id 0 as well.
    if (digits.empty() || digits.size() > kMaxDigits || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    id = std::stoll(digits);
    return true;
}

std::string RenderReportPage(const CStoredReport& report,
                             const std::vector<std::string>& rowNames) {
    std::string html = StudioPageHead("Report " + std::to_string(report.id));
    html += "<p><a href=\"/studio/\">All reports</a></p><table id=\"report\">" +
            Row("Received (UTC)", HtmlEscape(UtcTime(report.receivedAt))) +
            Row("Player", HtmlEscape(report.userName)) +
            Row("Application", HtmlEscape(report.applicationName)) +
            Row("Renderer", HtmlEscape(report.renderer)) +
            Row("GL version", HtmlEscape(report.glVersion)) +
            Row("Game will run", "<span id=\"verdict\">" + HtmlEscape(report.verdict) + "</span>") +
            "</table>";
    html += "<h2>Feature rows</h2><table id=\"rows\">";
    // The stored outcomes set the number of rows, one character each. An outcome beyond the known
    // names still gets its row, with an empty heading.
    for (size_t row = 0; row < report.rowOutcomes.size(); ++row) {
        const std::string name = row < rowNames.size() ? rowNames[row] : std::string();
        html += "<tr><th>" + HtmlEscape(name) + "</th><td>" +
                OutcomeWords(report.rowOutcomes.substr(row, 1), {name}) + "</td></tr>";
    }
    html += "</table>";
    std::map<std::string, std::string> members;
    // The stored verdict is tested first, so a document already found unreadable is not parsed
    // again.
    const bool readable =
        report.verdict != kUnreadableVerdict && ReadStatsDocument(report.document, members);
    if (readable) {
        html += DiagnosisSection(members, rowNames);
    } else {
        html +=
            "<p id=\"diagnosis-note\">The document is not a readable report, so there is "
            "no diagnosis.</p>";
    }
    // Laid out first and escaped last, because IndentJson must see the JSON's own quotes and
    // brackets.
    html += "<h2>Document</h2><pre id=\"document\">" +
            HtmlEscape(readable ? IndentJson(report.document) : report.document) + "</pre>";
    return html + "</body></html>";
}
