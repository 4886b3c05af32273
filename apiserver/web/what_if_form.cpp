/*
 * Reads the what-if form out of a query string and draws it again with its answer. ReadWhatIfForm
 * checks the size, splits the fields, then takes version, extensions and rows in that order and
 * stops at the first error. RenderWhatIf puts the typed texts back and adds the error, the answer
 * or nothing. Both name the check boxes through RowField, so a row number must mean the same row
 * in both.
 */
#include "apiserver/web/what_if_form.h"

#include <cctype>

#include "apiserver/web/studio_page.h"
#include "webapi/form_encoding.h"

namespace {

const char kVersionField[] = "gl";
const char kExtensionsField[] = "ext";
const char kRowFieldPrefix[] = "row";
// "3.3", "4": at most two digits each.
constexpr size_t kMaxVersionText = 5;
constexpr size_t kMaxListedLost = 10;

std::string RowField(size_t row) {
    return kRowFieldPrefix + std::to_string(row);
}

// One or two digits. This also keeps std::stoi in ReadVersion from throwing on an empty text or a
// number too large for int.
bool AllDigits(const std::string& text) {
    if (text.empty() || text.size() > 2) {
        return false;
    }
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// "3.3" or "3" (3.0); false for anything else.
bool ReadVersion(const std::string& text, int& major, int& minor) {
    // Without a dot, the whole text is the major. "3." is refused for its empty minor part, and
    // "3.3.1" because "3.1" is not all digits.
    size_t dot = text.find('.');
    std::string majorText = text.substr(0, dot);
    std::string minorText = dot == std::string::npos ? "0" : text.substr(dot + 1);
    if (text.size() > kMaxVersionText || !AllDigits(majorText) || !AllDigits(minorText)) {
        return false;
    }
    major = std::stoi(majorText);
    minor = std::stoi(minorText);
    // Both outputs are already written here: a refused "0.5" leaves 0 and 5 in them, so the caller
    // must reset them.
    return major > 0;
}

bool IsNameCharacter(char c) {
    // The cast matters for bytes above 127, which may be negative as char and which isalnum does
    // not accept.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Names separated by spaces or commas; false with `error` for anything else.
bool ReadExtensions(const std::string& text, std::vector<std::string>& names,
                    std::string& error) {
    std::string name;
    // Runs one step past the end, where an added space closes the last name. In "a, b" the space
    // after the comma finds an empty name and adds nothing.
    for (size_t at = 0; at <= text.size(); ++at) {
        char c = at < text.size() ? text[at] : ' ';
        if (c == ' ' || c == ',') {
            if (!name.empty()) {
                names.push_back(name);
                name.clear();
            }
        } else if (IsNameCharacter(c)) {
            name.push_back(c);
        } else {
            error = "an extension's name has only letters, digits and underscores";
            return false;
        }
        if (name.size() > kMaxWhatIfExtensionName) {
            error = "an extension's name is at most " + std::to_string(kMaxWhatIfExtensionName) +
                    " characters";
            return false;
        }
    }
    // Repeated names count each time. On false, names may already hold entries, which the caller
    // must drop.
    if (names.size() > kMaxWhatIfExtensions) {
        error = "at most " + std::to_string(kMaxWhatIfExtensions) + " extensions at once";
        return false;
    }
    return true;
}

// id and what go into the markup unescaped, so they must be plain constants. whole is what the
// percentages are taken of.
std::string LostTable(const char* id, const char* what, const std::vector<SWhatIfCount>& lost,
                      int64_t whole) {
    if (lost.empty()) {
        return "<p>None.</p>";
    }
    std::string html = std::string("<table id=\"") + id + "\"><tr><th>" + what +
                       "</th><th>Machines lost</th><th>Share of those lost</th></tr>";
    for (const SWhatIfCount& count : lost) {
        html += "<tr><td>" + HtmlEscape(count.name) + "</td><td class=\"n\">" +
                std::to_string(count.machines) + "</td><td class=\"n\">" +
                Percent(count.machines, whole) + "</td></tr>";
    }
    return html + "</table>";
}

std::string AnswerHtml(const SWhatIfAnswer& answer) {
    // Negative when machines are lost: 80 meeting against 100 today gives -20, and lost, the base
    // of both tables' shares, is 20.
    const int64_t change = answer.meeting - answer.today;
    const int64_t lost = -change;
    std::string html = "<div id=\"what-if-answer\"><p><strong id=\"what-if-meeting\">" +
                       std::to_string(answer.meeting) + "</strong> of <strong>" +
                       std::to_string(answer.machines) + "</strong> machines (" +
                       Percent(answer.meeting, answer.machines) +
                       ") would meet these requirements; today's rules are met by <strong "
                       "id=\"what-if-today\">" +
                       std::to_string(answer.today) + "</strong> (" +
                       Percent(answer.today, answer.machines) +
                       "): <strong id=\"what-if-change\">" + std::to_string(change) +
                       "</strong> machines.</p>";
    html += "<h3>Machines lost, by renderer</h3>" +
            LostTable("lost-renderers", "Renderer", answer.lostRenderers, lost);
    html += "<h3>Machines lost, by GL version</h3>" +
            LostTable("lost-versions", "GL version", answer.lostVersions, lost);
    return html + "</div>";
}

}  // namespace

SWhatIfForm ReadWhatIfForm(const std::string& query, size_t rowCount) {
    SWhatIfForm form;
    CFormFields fields;
    // Comes before ParseForm, so no more than 4096 bytes are ever parsed. The form returned here
    // has empty texts.
    if (query.size() > kMaxWhatIfQuery) {
        form.error = "the form is longer than " + std::to_string(kMaxWhatIfQuery) + " bytes";
        return form;
    }
    if (!ParseForm(query, fields)) {
        form.error = "the form could not be read";
        return form;
    }
    // Stored before they are checked, so that RenderWhatIf can show a refused text again for
    // correction.
    form.version = fields[kVersionField];
    form.extensions = fields[kExtensionsField];
    if (!form.version.empty() &&
        !ReadVersion(form.version, form.rules.minMajor, form.rules.minMinor)) {
        form.error = "a minimum GL version is written like 3.3";
        form.rules = SWhatIfRules();
        return form;
    }
    if (!ReadExtensions(form.extensions, form.rules.extensions, form.error)) {
        // Drops the version accepted above and any names gathered before the error, so a refused
        // form carries no requirement.
        form.rules = SWhatIfRules();
        return form;
    }
    // Browsers send a check box only when it is ticked, so presence decides and the value is not
    // read. Row numbers from rowCount on are never looked up.
    for (size_t row = 0; row < rowCount; ++row) {
        if (fields.count(RowField(row))) {
            form.rules.rows.push_back(row);
        }
    }
    form.asked = form.rules.Any();
    return form;
}

std::string RenderWhatIf(const SWhatIfForm& form, const SWhatIfAnswer& answer,
                         const std::vector<std::string>& rowNames, const std::string& carried) {
    std::string html =
        "<h2>What if Duskward required more?</h2>"
        "<p>Requirements on top of today's rules (the program's verdict is not \"No\" or "
        "\"No way, not ever\"), counted over the machines.</p>"
        "<form id=\"what-if\" method=\"get\" action=\"/studio/\">"
        "<p><label>Minimum GL version <input name=\"gl\" size=\"5\" maxlength=\"" +
        std::to_string(kMaxVersionText) + "\" placeholder=\"3.3\" value=\"" +
        HtmlEscape(form.version) +
        "\"></label></p>"
        "<p><label>Required extensions, separated by spaces <input name=\"ext\" size=\"70\" "
        "maxlength=\"" +
        std::to_string(kMaxWhatIfQuery / 2) + "\" value=\"" + HtmlEscape(form.extensions) +
        "\"></label></p><p>Feature rows that must pass (a pass with reservations counts):";
    for (size_t row = 0; row < rowNames.size(); ++row) {
        // After an error rules.rows is empty, so no box is drawn ticked.
        bool checked = false;
        for (size_t required : form.rules.rows) {
            checked = checked || required == row;
        }
        html += " <label><input type=\"checkbox\" name=\"" + RowField(row) + "\" value=\"1\"" +
                (checked ? " checked" : "") + "> " + HtmlEscape(rowNames[row]) + "</label>";
    }
    // carried is markup and goes in as it is; the caller must have escaped the values inside it.
    html += "</p>" + carried + "<p><button type=\"submit\">Count the machines</button></p></form>";
    // An error wins, and answer is read only when something was asked.
    if (!form.error.empty()) {
        return html + "<p id=\"what-if-error\">" + HtmlEscape(form.error) + ".</p>";
    }
    return form.asked ? html + AnswerHtml(answer) : html;
}
