/*
 * Turns weekly counts into the HTML of the trends section: a note, an SVG chart and a table.
 * RenderTrends fills the gaps between weeks with EveryWeek, ranks the verdicts of that range with
 * RankedVerdicts, and hands both lists to Chart and WeeksTable. A verdict's rank fixes its colour,
 * its place in the stacked bars, its legend entry and its table column, so both must get the same
 * list.
 */
#include "apiserver/web/trend_chart.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "apiserver/reports/iso_week.h"
#include "apiserver/web/studio_page.h"

namespace {

constexpr int kWidth = 720;
constexpr int kLeft = 60;
// 720 - 60 - 10 = 650 pixels, with 10 left free at the right edge.
constexpr int kPlotWidth = kWidth - kLeft - 10;
constexpr int kPanelHeight = 150;
constexpr int kCountsTop = 24;
// Each position builds on the one above: the shares start at 24 + 150 + 40 = 214, the week labels
// sit at 380 and the legend at 402.
constexpr int kSharesTop = kCountsTop + kPanelHeight + 40;
constexpr int kLabelsTop = kSharesTop + kPanelHeight + 16;
constexpr int kLegendTop = kLabelsTop + 22;
// Five entries to a legend row take 5 * 120 = 600 of the 650 pixels; the fives in Chart rely on
// this.
constexpr int kLegendStep = 120;
constexpr int64_t kDaysPerWeek = 7;
// A few weeks are drawn as bars, not blocks.
constexpr double kMaxBarWidth = 40;

const char kReportsFill[] = "#c9d6e8";
const char kMachinesFill[] = "#4a78b5";
// One per verdict, most machines first; the rest share the last.
const char* const kVerdictFills[] = {"#186a1e", "#4a78b5", "#8a6100", "#b3261e",
                                     "#6b4c9a", "#2a8f8f", "#c46210", "#777777"};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

// The title child is what browsers show as a tooltip. It is escaped here, while fill is written as
// it is and must be a plain constant.
std::string Rect(double x, double y, double width, double height, const char* fill,
                 const std::string& title) {
    return "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) +
           "\" height=\"" + Number(height) + "\" fill=\"" + fill + "\"><title>" +
           HtmlEscape(title) + "</title></rect>";
}

std::string Text(int x, int y, const char* anchor, const std::string& text) {
    return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" text-anchor=\"" +
           anchor + "\">" + HtmlEscape(text) + "</text>";
}

// Every week from the first to the last with reports, the weeks without as
// empty ones, at most kMaxChartWeeks of the newest.
std::vector<SWeekTrend> EveryWeek(const STrend& trend) {
    std::vector<SWeekTrend> weeks;
    if (trend.weeks.empty()) {
        return weeks;
    }
    // The weeks must come in ascending order, with monday counted in days: the first and last
    // entries are taken as the ends of the range.
    const int64_t last = trend.weeks.back().monday;
    // 520 weeks including the last reach back 519 * 7 = 3633 days, hence the - 1.
    const int64_t first = std::max(trend.weeks.front().monday,
                                   last - static_cast<int64_t>(kMaxChartWeeks - 1) * kDaysPerWeek);
    auto known = trend.weeks.begin();
    for (int64_t monday = first; monday <= last; monday += kDaysPerWeek) {
        // Passes over the weeks before first when the range was cut. known only moves forward, so
        // one walk over the input serves the whole loop.
        while (known != trend.weeks.end() && known->monday < monday) {
            ++known;
        }
        if (known != trend.weeks.end() && known->monday == monday) {
            weeks.push_back(*known);
        } else {
            // A week without reports still takes a slot, which keeps the bars evenly spaced in
            // time.
            weeks.emplace_back();
            weeks.back().monday = monday;
        }
    }
    return weeks;
}

// The verdicts of the range, most machines first, then by name.
std::vector<std::string> RankedVerdicts(const std::vector<SWeekTrend>& weeks) {
    std::map<std::string, int64_t> totals;
    for (const SWeekTrend& week : weeks) {
        for (const auto& [verdict, machines] : week.verdicts) {
            totals[verdict] += machines;
        }
    }
    std::vector<std::pair<std::string, int64_t>> ranked(totals.begin(), totals.end());
    // The map hands the names over in order, and the stable sort keeps that order for equal
    // totals: A 5, B 9, C 5 becomes B, A, C.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> names;
    for (const auto& entry : ranked) {
        names.push_back(entry.first);
    }
    return names;
}

// Ranks 0 to 6 have a colour of their own; rank 7 and all later ones share the grey.
const char* VerdictFill(size_t rank) {
    return kVerdictFills[std::min(rank, std::size(kVerdictFills) - 1)];
}

// A verdict of the range may be absent from a single week, which then counts as 0.
int64_t VerdictMachines(const SWeekTrend& week, const std::string& verdict) {
    auto found = week.verdicts.find(verdict);
    return found == week.verdicts.end() ? 0 : found->second;
}

std::string Chart(const std::vector<SWeekTrend>& weeks, const std::vector<std::string>& verdicts) {
    // Starts at 1 so that barHeight never divides by zero. Only reports set the scale, which
    // relies on no week having more machines than reports.
    int64_t most = 1;
    for (const SWeekTrend& week : weeks) {
        most = std::max(most, week.reports);
    }
    // Rounds the legend's rows up: 5 verdicts take (5 + 4) / 5 = 1 row, 6 take 2.
    const int height = kLegendTop + 20 * static_cast<int>((verdicts.size() + 4) / 5) + 10;
    std::string svg =
        "<svg id=\"trend-chart\" role=\"img\" aria-label=\"Reports, machines and verdict "
        "shares per week\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        std::to_string(kWidth) + "\" height=\"" + std::to_string(height) +
        "\" font-family=\"sans-serif\" font-size=\"12\">";
    svg += Text(kLeft, kCountsTop - 8, "start", "Reports (light) and machines (dark) per week");
    svg += Text(kLeft - 6, kCountsTop + 10, "end", std::to_string(most));
    svg += Text(kLeft - 6, kCountsTop + kPanelHeight, "end", "0");
    svg += Text(kLeft, kSharesTop - 8, "start", "Verdicts, share of each week's machines");
    svg += Text(kLeft - 6, kSharesTop + 10, "end", "100%");
    svg += Text(kLeft - 6, kSharesTop + kPanelHeight, "end", "0%");
    const double step = static_cast<double>(kPlotWidth) / static_cast<double>(weeks.size());
    // With 520 weeks the step is 1.25 and the bar 1 pixel wide; with 10 weeks the step is 65, and
    // 0.8 of it, 52, is cut to 40.
    const double barWidth = std::min(std::max(step * 0.8, 1.0), kMaxBarWidth);
    for (size_t n = 0; n < weeks.size(); ++n) {
        const SWeekTrend& week = weeks[n];
        const std::string name = IsoWeekName(week.monday);
        const double x = kLeft + step * static_cast<double>(n);
        auto barHeight = [most](int64_t count) {
            return kPanelHeight * static_cast<double>(count) / static_cast<double>(most);
        };
        const std::string counts = name + ": " + std::to_string(week.reports) + " reports, " +
                                   std::to_string(week.machines) + " machines";
        // SVG's y grows downwards, so a bar starts at the panel's bottom, 174, less its height.
        // With most at 200, 50 reports are 37.5 high and start at 136.5.
        svg += Rect(x, kCountsTop + kPanelHeight - barHeight(week.reports), barWidth,
                    barHeight(week.reports), kReportsFill, counts);
        // Drawn second at the same x, so the dark bar lies over the light one instead of behind
        // it.
        svg += Rect(x, kCountsTop + kPanelHeight - barHeight(week.machines), barWidth,
                    barHeight(week.machines), kMachinesFill, counts);
        double y = kSharesTop + kPanelHeight;
        // The test for machines also keeps the division by week.machines from zero.
        for (size_t rank = 0; rank < verdicts.size() && week.machines > 0; ++rank) {
            const int64_t machines = VerdictMachines(week, verdicts[rank]);
            if (machines == 0) {
                continue;
            }
            const double share =
                kPanelHeight * static_cast<double>(machines) / static_cast<double>(week.machines);
            // Moved before drawing, because a rectangle is placed by its top edge: a first share
            // of 90 spans 274 to 364, and the next ends at 274.
            y -= share;
            svg += Rect(x, y, barWidth, share, VerdictFill(rank),
                        name + ": " + verdicts[rank] + ", " + std::to_string(machines) + " of " +
                            std::to_string(week.machines) + " machines (" +
                            Percent(machines, week.machines) + ")");
        }
    }
    svg += Text(kLeft, kLabelsTop, "start", IsoWeekName(weeks.front().monday));
    if (weeks.size() > 1) {
        // Ends the label at the last bar, not at the plot's edge: two weeks give 60 + 325 + 40 =
        // 425.
        const double lastEnd = kLeft + step * static_cast<double>(weeks.size() - 1) + barWidth;
        svg += Text(static_cast<int>(lastEnd), kLabelsTop, "end", IsoWeekName(weeks.back().monday));
    }
    for (size_t rank = 0; rank < verdicts.size(); ++rank) {
        const int x = kLeft + kLegendStep * static_cast<int>(rank % 5);
        const int y = kLegendTop + 20 * static_cast<int>(rank / 5);
        // y is the text's baseline, so the square reaches from 10 above it to 2 below.
        svg += Rect(x, y - 10, 12, 12, VerdictFill(rank), verdicts[rank]);
        svg += Text(x + 16, y, "start", verdicts[rank]);
    }
    return svg + "</svg>";
}

std::string WeeksTable(const std::vector<SWeekTrend>& weeks,
                       const std::vector<std::string>& verdicts) {
    std::string html =
        "<table id=\"trend-weeks\"><tr><th>Week</th><th>Starts (UTC)</th><th>Reports</th>"
        "<th>Machines</th>";
    for (const std::string& verdict : verdicts) {
        html += "<th>" + HtmlEscape(verdict) + "</th>";
    }
    html += "</tr>";
    for (const SWeekTrend& week : weeks) {
        html += "<tr><td>" + IsoWeekName(week.monday) + "</td><td>" + CalendarDay(week.monday) +
                "</td><td class=\"n\">" + std::to_string(week.reports) + "</td><td class=\"n\">" +
                std::to_string(week.machines) + "</td>";
        // Follows the shared list and not the week's own map, so each row has a cell under every
        // heading.
        for (const std::string& verdict : verdicts) {
            const int64_t machines = VerdictMachines(week, verdict);
            html += "<td class=\"n\">" + std::to_string(machines) + " (" +
                    Percent(machines, week.machines) + ")</td>";
        }
        html += "</tr>";
    }
    return html + "</table>";
}

}  // namespace

std::string RenderTrends(const STrend& trend) {
    std::string html =
        "<h2>Weekly trends</h2><p id=\"trends-note\">ISO weeks (Monday to Sunday, UTC) of "
        "the time each report was received. A machine counts in every week it reported, as "
        "its latest report of that week found it. A range of days shows the weeks that "
        "overlap it.</p>";
    const std::vector<SWeekTrend> weeks = EveryWeek(trend);
    // Must come before Chart, which divides by the number of weeks and reads the first and last.
    if (weeks.empty()) {
        return html + "<p>No reports in these weeks.</p>";
    }
    const std::vector<std::string> verdicts = RankedVerdicts(weeks);
    std::string shown;
    // The first week shown is later than the first stored one only when EveryWeek cut the range.
    if (trend.weeks.front().monday < weeks.front().monday) {
        shown = "<p>The newest " + std::to_string(kMaxChartWeeks) + " weeks are shown.</p>";
    }
    return html + shown + Chart(weeks, verdicts) + WeeksTable(weeks, verdicts);
}
