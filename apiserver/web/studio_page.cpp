/*
 * Builds the studio's HTML as strings: the main page, the start that studio pages share, and the
 * policy sent with them. RenderStudioPage puts the pieces in order from two summaries, one
 * counting machines, which gives the shares, and one counting reports, shown beside them. Texts
 * from the reports are escaped where they enter the markup, mostly by Cell, while the sections and
 * filters it is handed are inserted as they stand and must be finished HTML. StudioPageHead and
 * StudioPagePolicy share kStyle, one writing it and the other hashing it.
 */
#include "apiserver/web/studio_page.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "apiserver/web/utc_time.h"
#include "util/base64.h"
#include "util/sha256.h"

namespace {

// Sizes in SVG units. The bars get what the labels and the shares leave: 640 - 150 - 70 = 420.
constexpr int kChartWidth = 640;
constexpr int kChartLabelWidth = 150;
constexpr int kChartBarHeight = 24;
constexpr int kChartGap = 6;
constexpr int kChartShareWidth = 70;

// The policy allows the style element by the hash of exactly this text, so StudioPageHead must
// write it between the tags without even a space added; otherwise the browser ignores the style.
// The classes P, C and F also colour the spans of OutcomeWords, whose class is the outcome's
// letter.
const char kStyle[] =
    "body{font-family:sans-serif;margin:2em;color:#222;max-width:70em}"
    "h1{margin-bottom:0.2em}h2{margin-top:1.6em}"
    "table{border-collapse:collapse;margin:0.5em 0}"
    "th,td{border:1px solid #ccc;padding:0.25em 0.6em;text-align:left}"
    "td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "th{background:#f0f0f0}.P{color:#186a1e}.C{color:#8a6100}.F{color:#b3261e}"
    ".total{font-size:1.2em}"
    "pre{background:#f7f7f7;border:1px solid #ccc;padding:0.6em;white-space:pre-wrap;"
    "overflow-wrap:anywhere}";

std::string Cell(const std::string& text) {
    return "<td>" + HtmlEscape(text) + "</td>";
}

std::string NumberCell(int64_t value) {
    return "<td class=\"n\">" + std::to_string(value) + "</td>";
}

std::string ShareCell(int64_t part, int64_t whole) {
    return "<td class=\"n\">" + Percent(part, whole) + "</td>";
}

// Verdict shares of the machines as horizontal bars, the longest for the
// most common.
std::string VerdictChart(const SMachineSummary& summary) {
    // Each bar brings its own gap and one more closes the chart: three verdicts give 3 * 30 + 6 =
    // 96.
    int height =
        static_cast<int>(summary.verdicts.size()) * (kChartBarHeight + kChartGap) + kChartGap;
    int barSpace = kChartWidth - kChartLabelWidth - kChartShareWidth;
    std::string svg =
        "<svg id=\"verdict-chart\" role=\"img\" aria-label=\"Share of machines by verdict\" "
        "xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        std::to_string(kChartWidth) + "\" height=\"" + std::to_string(height) +
        "\" font-family=\"sans-serif\" font-size=\"13\">";
    int y = kChartGap;
    for (const SMachineCount& verdict : summary.verdicts) {
        // Truncated to whole units: 1 of 2 machines gives 210 of 420. With no machines the width
        // is 0 instead of a division by zero.
        int width = summary.machines > 0 ? static_cast<int>(static_cast<double>(barSpace) *
                                                            static_cast<double>(verdict.machines) /
                                                            static_cast<double>(summary.machines))
                                         : 0;
        // SVG places text by its baseline, so the extra 4 makes the letters look centred on the
        // bar: 6 + 12 + 4 = 22 for the first one.
        int middle = y + kChartBarHeight / 2 + 4;
        svg += "<text x=\"" + std::to_string(kChartLabelWidth - 8) + "\" y=\"" +
               std::to_string(middle) + "\" text-anchor=\"end\">" + HtmlEscape(verdict.name) +
               "</text>";
        // A verdict held by 1 of 1000 machines has a width of 0.42, truncated to 0; the minimum of
        // 1 keeps a sliver visible.
        svg += "<rect x=\"" + std::to_string(kChartLabelWidth) + "\" y=\"" + std::to_string(y) +
               "\" width=\"" + std::to_string(std::max(width, 1)) + "\" height=\"" +
               std::to_string(kChartBarHeight) + "\" fill=\"#4a78b5\"/>";
        svg += "<text x=\"" + std::to_string(kChartLabelWidth + std::max(width, 1) + 6) +
               "\" y=\"" + std::to_string(middle) + "\">" +
               Percent(verdict.machines, summary.machines) + "</text>";
        y += kChartBarHeight + kChartGap;
    }
    return svg + "</svg>";
}

// Machines with their share of `whole` machines, and the reports beside.
std::string CountTable(const char* id, const char* what, const std::vector<SMachineCount>& counts,
                       int64_t whole, const char* shareOf) {
    if (counts.empty()) {
        return "<p>None yet.</p>";
    }
    // The id and both headings go in unescaped, so they must be the program's own literals; the
    // counted names pass through Cell.
    std::string html = std::string("<table id=\"") + id + "\"><tr><th>" + what +
                       "</th><th>Machines</th><th>" + shareOf + "</th><th>Reports</th></tr>";
    for (const SMachineCount& count : counts) {
        html += "<tr>" + Cell(count.name) + NumberCell(count.machines) +
                ShareCell(count.machines, whole) + NumberCell(count.reports) + "</tr>";
    }
    return html + "</table>";
}

std::vector<int64_t> RowOutcomes(const std::vector<std::vector<int64_t>>& rows, size_t row) {
    // A row that the summary has no counts for reads as three zeros, so callers can index 0 to 2
    // for pass, conditional and fail. A row that is present must hold its three counts itself, as
    // nothing pads it.
    return row < rows.size() ? rows[row] : std::vector<int64_t>(3, 0);
}

// Machines per outcome with their share of the row, then the reports.
std::string RowsTable(const CReportSummary& reports, const SMachineSummary& machines,
                      const std::vector<std::string>& rowNames) {
    std::string html =
        "<table id=\"rows\"><tr><th>Test</th><th class=\"P\">Pass</th>"
        "<th class=\"C\">Conditional pass</th><th class=\"F\">Fail</th>"
        "<th>Reports: pass, conditional, fail</th></tr>";
    for (size_t row = 0; row < rowNames.size(); ++row) {
        std::vector<int64_t> outcomes = RowOutcomes(machines.rows, row);
        // Shares are of the machines judged on this row, not of all machines: outcomes of 6, 1 and
        // 1 show 75.0%, 12.5% and 12.5%.
        int64_t judged = outcomes[0] + outcomes[1] + outcomes[2];
        html += "<tr>" + Cell(rowNames[row]);
        for (int64_t count : outcomes) {
            html += "<td class=\"n\">" + std::to_string(count) + " (" + Percent(count, judged) +
                    ")</td>";
        }
        std::vector<int64_t> reported = RowOutcomes(reports.rows, row);
        html += "<td class=\"n\">" + std::to_string(reported[0]) + ", " +
                std::to_string(reported[1]) + ", " + std::to_string(reported[2]) + "</td></tr>";
    }
    return html + "</table>";
}

std::string RecentTable(const CReportSummary& summary, const std::vector<std::string>& rowNames) {
    if (summary.recent.empty()) {
        return "<p>None yet.</p>";
    }
    std::string html =
        "<table id=\"recent\"><tr><th>Report</th><th>Received (UTC)</th><th>Player</th>"
        "<th>Renderer</th><th>GL version</th><th>Game will run</th><th>Feature rows</th></tr>";
    for (const CStoredReport& report : summary.recent) {
        const std::string id = std::to_string(report.id);
        // OutcomeWords returns finished HTML, so it skips Cell, which would turn its tags into
        // visible text. The id is a number and needs no escaping.
        html += "<tr><td class=\"n\"><a href=\"" + std::string(kStudioReportsPath) + id + "\">" +
                id + "</a></td>" + Cell(UtcTime(report.receivedAt)) + Cell(report.userName) +
                Cell(report.renderer) + Cell(report.glVersion) + Cell(report.verdict) + "<td>" +
                OutcomeWords(report.rowOutcomes, rowNames) + "</td></tr>";
    }
    return html + "</table>";
}

}  // namespace

// Callers may pass a whole of zero, as the tables do before the first machine. Each share is
// rounded alone, so a column need not add up to 100: three thirds show 33.3% each.
std::string Percent(int64_t part, int64_t whole) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f%%",
                  whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return text;
}

// Works in one pass, so the & of a reference just written is not escaped again; calling it twice
// on a text would show the reference itself to the reader. Covering both quotes lets the result
// stand inside quoted attributes too.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// The last three directives are spelled out because default-src does not stand in for them.
std::string StudioPagePolicy() {
    CSHA256 hash;
    hash.HashString(kStyle);
    std::unique_ptr<uint8_t[]> digest = hash.Digest();
    // The policy takes the Base64 of the raw digest, not of its hexadecimal form. The length is
    // given because a digest may contain zero bytes, at which a string built from the pointer
    // alone would end.
    std::string style = Base64Encode(
        std::string(reinterpret_cast<const char*>(digest.get()), CSHA256::kDigestSize));
    // The chart's inline SVG is markup, not a resource, and its look comes
    // from attributes that no directive governs. The what-if form goes to
    // the page itself.
    return "default-src 'none'; style-src 'sha256-" + style +
           "'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
}

// Takes the title as plain text and escapes it itself. The body is left open for the caller to
// close, as RenderStudioPage does.
std::string StudioPageHead(const std::string& title) {
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
           HtmlEscape(title) + "</title><style>" + std::string(kStyle) +
           "</style></head><body><h1>" + HtmlEscape(title) + "</h1>";
}

std::string OutcomeWords(const std::string& outcomes, const std::vector<std::string>& rowNames) {
    std::string html;
    for (size_t row = 0; row < outcomes.size(); ++row) {
        char letter = outcomes[row];
        // A letter that is neither kRowPass nor kRowConditional reads as a fail.
        const char* word = letter == kRowPass          ? "pass"
                           : letter == kRowConditional ? "pass?"
                                                       : "fail";
        // An outcome beyond the last name gets an empty title instead of an index past the vector.
        std::string name = row < rowNames.size() ? rowNames[row] : std::string();
        html += std::string(row ? " " : "") + "<span class=\"" + std::string(1, letter) +
                "\" title=\"" + HtmlEscape(name) + "\">" + word + "</span>";
    }
    return html;
}

std::string RenderStudioPage(const CReportSummary& summary, const SMachineSummary& machines,
                             const std::vector<std::string>& rowNames,
                             const std::string& sections, const std::string& filters) {
    std::string html = StudioPageHead("Duskward player reports");
    html += "<p class=\"total\"><strong id=\"machine-count\">" +
            std::to_string(machines.machines) +
            "</strong> machines from <strong id=\"report-count\">" +
            std::to_string(summary.reports) + "</strong> reports stored; <strong "
            "id=\"failing-machine-count\">" + std::to_string(machines.failing) +
            "</strong> machines with a failing feature row (<strong id=\"failing-count\">" +
            std::to_string(summary.failing) + "</strong> reports).</p>";
    html += "<p id=\"machines-note\">Every share counts machines: a machine is a player account "
            "with a host name, counted once, as its latest report found it. The reports "
            "stand beside.</p>";
    if (summary.unjudged > 0) {
        html += "<p><strong id=\"unjudged-count\">" + std::to_string(summary.unjudged) +
                "</strong> reports stored before their results were kept are still being "
                "judged; the figures here leave them out until then.</p>";
    }
    html += filters;
    html += "<h2>Game will run</h2>" + VerdictChart(machines) +
            CountTable("verdicts", "Verdict", machines.verdicts, machines.machines,
                       "Share of machines");
    html += "<h2>Feature rows (machines)</h2>" + RowsTable(summary, machines, rowNames);
    html += sections;
    html += "<h2>Most common renderers</h2>" +
            CountTable("renderers", "Renderer", machines.renderers, machines.machines,
                       "Share of machines");
    html += "<h2>Most common GL versions</h2>" +
            CountTable("gl-versions", "GL version", machines.glVersions, machines.machines,
                       "Share of machines");
    // Measured against the failing machines: an extension missing on 4 of 16 failing machines
    // among 100 shows 25.0%, not 4.0%.
    html += "<h2>Extensions most often missing among failing machines</h2>" +
            CountTable("missing", "Extension", machines.missing, machines.failing,
                       "Share of failing machines");
    html += "<h2>Recent reports</h2>" + RecentTable(summary, rowNames);
    return html + "</body></html>";
}
