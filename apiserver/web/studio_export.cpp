/*
 * Offers the studio's current view as downloads, in CSV or JSON, and renders the links to them.
 * One table of kinds drives both the links and the answers, so a file that is linked is also
 * served. The machine lists are produced page by page while the answer is being sent, which keeps
 * a large export out of memory; the summary is read and built whole beforehand. Both take the same
 * signature filter, and the links carry the page's filters along in their query.
 */
#include "apiserver/web/studio_export.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "apiserver/reports/report_results.h"
#include "apiserver/web/csv_cells.h"
#include "apiserver/web/studio_page.h"
#include "apiserver/web/utc_time.h"
#include "webapi/stats_writer.h"

namespace {

const char kCsvType[] = "text/csv; charset=utf-8";
const char kJsonType[] = "application/json";

// `file` is both the last part of the path and the end of the download's name. `machines` chooses
// between the machine list and the summary.
struct SExportKind {
    const char* file;
    bool machines;
    bool csv;
};
const SExportKind kExports[] = {
    {"machines.csv", true, true},
    {"machines.json", true, false},
    {"summary.csv", false, true},
    {"summary.json", false, false},
};

std::string Quoted(const std::string& text) {
    return "\"" + JsonEscape(text) + "\"";
}

// Any character other than the two named ones reads as "fail".
std::string OutcomeWord(char outcome) {
    return outcome == kRowPass ? "pass" : outcome == kRowConditional ? "conditional" : "fail";
}

// The query of the page's filters, percent-encoded.
std::string UrlEncoded(const std::string& text) {
    std::string encoded;
    // The loop takes unsigned char because isalnum is undefined for negative values, and a
    // negative char would print as more than two hex digits.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the closing null: a space becomes %20.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}

// Filters with an error give no query at all, so the links then lead to the unfiltered export.
// Empty fields are left out: platform "a b" and vendor "c" give ?platform=a%20b&vendor=c.
std::string FilterQuery(const SStudioFilters& filters) {
    if (!filters.error.empty()) {
        return "";
    }
    const std::pair<const char*, const std::string*> fields[] = {
        {"platform", &filters.signatures.platform},
        {"vendor", &filters.signatures.vendor},
        {"from", &filters.from},
        {"to", &filters.to},
    };
    std::string query;
    for (const auto& [name, value] : fields) {
        if (!value->empty()) {
            query += (query.empty() ? "?" : "&") + std::string(name) + "=" + UrlEncoded(*value);
        }
    }
    return query;
}

// The machines, one line or object each, a page of them per piece.
class CMachineExport : public CBodyProducer {
  public:
    // Runs after StudioExport has returned, so it copies the filter and the row names; the
    // database is held by reference and must outlive the answer.
    CMachineExport(CApiDatabase& database, const SSignatureFilter& filter,
                   const std::vector<std::string>& rowNames, bool csv)
        : database(database), filter(filter), rowNames(rowNames), csv(csv) {}

    // Each call reads one page and hands it out as one piece. The last page still returns kMore,
    // so that its text is sent; the call after it returns kEnd.
    EBodyPiece Next(std::string& piece) override {
        piece.clear();
        if (done) {
            return EBodyPiece::kEnd;
        }
        if (!begun) {
            begun = true;
            piece = csv ? Header() : "[";
        }
        // May fail after earlier pieces have been handed out, so the failure is reported as
        // kFailed and not as an error status.
        if (!database.ReadMachinePage(filter, last, kExportPageRows, rows)) {
            return EBodyPiece::kFailed;
        }
        for (const SMachineRow& row : rows) {
            piece += csv ? CsvRow(row) : JsonRow(row);
        }
        // The key of the last row tells the next read where to go on. An empty page has no last
        // row to take it from.
        if (!rows.empty()) {
            last = rows.back().key;
        }
        // A page that is not full is the last. When the machines fill the pages exactly, one more
        // read finds no rows and closes the list.
        if (rows.size() < kExportPageRows) {
            done = true;
            // `first` is still true when no object was written, which gives "[]" on one line
            // instead of a break before the bracket.
            piece += csv ? "" : (first ? "]\n" : "\n]\n");
        }
        return EBodyPiece::kMore;
    }

  private:
    // The fixed columns must stay in the order in which CsvRow fills them.
    std::string Header() const {
        std::vector<std::string> cells = {"time",     "platform",   "vendor",
                                          "renderer", "gl_version", "verdict"};
        cells.insert(cells.end(), rowNames.begin(), rowNames.end());
        return CsvLine(cells);
    }
    std::string CsvRow(const SMachineRow& row) const {
        std::vector<std::string> cells = {
            UtcTime(row.receivedAt), row.platform, row.vendor, row.renderer,
            row.glVersion,           row.verdict};
        // A missing outcome becomes an empty cell, so that each line has as many cells as the
        // header; JsonRow leaves such rows out instead.
        for (size_t i = 0; i < rowNames.size(); ++i) {
            cells.push_back(i < row.rowOutcomes.size() ? OutcomeWord(row.rowOutcomes[i]) : "");
        }
        return CsvLine(cells);
    }
    // The separator goes before the object, since it is not known yet whether another follows.
    // `first` lasts across pages, so the first object of a later page gets its comma too.
    std::string JsonRow(const SMachineRow& row) {
        std::string object =
            std::string(first ? "\n" : ",\n") + "{\"time\":" + Quoted(UtcTime(row.receivedAt)) +
            ",\"platform\":" + Quoted(row.platform) + ",\"vendor\":" + Quoted(row.vendor) +
            ",\"renderer\":" + Quoted(row.renderer) + ",\"glVersion\":" + Quoted(row.glVersion) +
            ",\"verdict\":" + Quoted(row.verdict) + ",\"rows\":{";
        for (size_t i = 0; i < rowNames.size() && i < row.rowOutcomes.size(); ++i) {
            object += (i == 0 ? "" : ",") + Quoted(rowNames[i]) + ":" +
                      Quoted(OutcomeWord(row.rowOutcomes[i]));
        }
        first = false;
        return object + "}}";
    }

    CApiDatabase& database;
    const SSignatureFilter filter;
    const std::vector<std::string> rowNames;
    const bool csv;
    bool begun = false;
    bool done = false;
    bool first = true;
    SMachineKey last;
    std::vector<SMachineRow> rows;
};

// The lists of the page with the whole each share is of.
struct SSummaryList {
    // `counts` points into the summary, which must outlive the list. `whole` is what 100% stands
    // for.
    const char* name;
    const std::vector<SMachineCount>* counts;
    int64_t whole;
};

std::string SummaryCsv(const SMachineSummary& summary, const std::vector<SSummaryList>& lists) {
    std::string csv = CsvLine({"list", "name", "machines", "share", "reports"});
    // The total has no report count, but keeps an empty fifth cell to match the header.
    csv += CsvLine({"all", "machines", std::to_string(summary.machines), "100.0%", ""});
    for (const SSummaryList& list : lists) {
        for (const SMachineCount& count : *list.counts) {
            csv += CsvLine({list.name, count.name, std::to_string(count.machines),
                            Percent(count.machines, list.whole), std::to_string(count.reports)});
        }
    }
    return csv;
}

std::string SummaryJson(const SMachineSummary& summary, const std::vector<SSummaryList>& lists) {
    std::string json = "{\"machines\":" + std::to_string(summary.machines) +
                       ",\"failing\":" + std::to_string(summary.failing);
    for (const SSummaryList& list : lists) {
        // The comma can always come first, because the two totals stand before the lists.
        json += ",\n" + Quoted(list.name) + ":[";
        for (size_t i = 0; i < list.counts->size(); ++i) {
            const SMachineCount& count = (*list.counts)[i];
            json += std::string(i == 0 ? "" : ",") + "\n{\"name\":" + Quoted(count.name) +
                    ",\"machines\":" + std::to_string(count.machines) +
                    ",\"share\":" + Quoted(Percent(count.machines, list.whole)) +
                    ",\"reports\":" + std::to_string(count.reports) + "}";
        }
        json += "]";
    }
    return json + "}\n";
}

}  // namespace

std::string RenderExportLinks(const SStudioFilters& filters) {
    // Escaped after encoding, because the & between the fields goes into an href attribute.
    const std::string query = HtmlEscape(FilterQuery(filters));
    std::string html = "<p id=\"export\">Export of this view:";
    for (const SExportKind& kind : kExports) {
        html += std::string(" <a href=\"") + kStudioExportPath + kind.file + query + "\">" +
                kind.file + "</a>";
    }
    return html + "</p>";
}

CHttpAnswer StudioExport(CApiDatabase& database, const std::string& path,
                         const SStudioFilters& filters, const std::vector<std::string>& rowNames,
                         size_t top) {
    // The path must start with kStudioExportPath: the prefix is cut off by length alone, and
    // substr throws if the path is shorter.
    const std::string file = path.substr(std::string(kStudioExportPath).size());
    for (const SExportKind& kind : kExports) {
        if (file != kind.file) {
            continue;
        }
        CHttpAnswer answer = TextAnswer(200, "");
        answer.contentType = kind.csv ? kCsvType : kJsonType;
        answer.headers.emplace_back(
            "Content-Disposition",
            std::string("attachment; filename=\"gloamtest-") + kind.file + "\"");
        if (kind.machines) {
            // Nothing has been read yet at this point; the database is first asked when the
            // producer's Next is called.
            answer.producer =
                std::make_shared<CMachineExport>(database, filters.signatures, rowNames, kind.csv);
            return answer;
        }
        SMachineSummary summary;
        // Read before the answer goes out, so a failure here can still become a 500.
        if (!database.ReadMachineSummary(top, summary, filters.signatures)) {
            return TextAnswer(500, "the machines could not be read");
        }
        // Missing extensions are a share of the failing machines, the other lists of all machines:
        // with 200 machines of which 20 fail, an extension missing on 5 is measured against 20,
        // not 200.
        const std::vector<SSummaryList> lists = {
            {"verdicts", &summary.verdicts, summary.machines},
            {"renderers", &summary.renderers, summary.machines},
            {"gl_versions", &summary.glVersions, summary.machines},
            {"missing_extensions", &summary.missing, summary.failing},
        };
        answer.body = kind.csv ? SummaryCsv(summary, lists) : SummaryJson(summary, lists);
        return answer;
    }
    return TextAnswer(404, "no such export");
}
