/*
 * Turns the query of a studio address into the filters that narrow its figures, and renders them
 * back as a form, a sentence and hidden fields. ReadStudioFilters fills two sets of values through
 * ReadFields: what was typed, kept even when refused, and the signature filter and day range that
 * the figures are read with, which hold their defaults after any error. The renderers rely on that
 * split: RenderFilters shows the typed text again beside the error, while FilterFields then writes
 * nothing.
 */
#include "apiserver/web/studio_filters.h"

#include "apiserver/web/studio_page.h"
#include "apiserver/web/what_if_form.h"
#include "webapi/form_encoding.h"

namespace {

const char kPlatformField[] = "platform";
const char kVendorField[] = "vendor";
const char kFromField[] = "from";
const char kToField[] = "to";
const char* const kPlatforms[] = {"WGL", "GLX"};

// An empty platform passes because it means no filter. The comparison is exact, so "wgl" is
// refused.
bool KnownPlatform(const std::string& platform) {
    for (const char* known : kPlatforms) {
        if (platform == known) {
            return true;
        }
    }
    return platform.empty();
}

bool PlainText(const std::string& text) {
    for (char c : text) {
        // Where char is signed, the bytes of UTF-8 text from 0x80 up are negative and would count
        // as below 0x20 without the cast, so an accented letter would be refused as a control
        // character.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return text.size() <= kMaxVendorFilter;
}

// Why the fields cannot be read; empty when they can.
std::string ReadFields(CFormFields& fields, SStudioFilters& filters) {
    // Copied before the first check, so that a refused form can be shown again as it was given.
    filters.platformTyped = fields[kPlatformField];
    filters.vendorTyped = fields[kVendorField];
    filters.from = fields[kFromField];
    filters.to = fields[kToField];
    if (!KnownPlatform(filters.platformTyped)) {
        return "the platform is WGL or GLX";
    }
    if (!PlainText(filters.vendorTyped)) {
        return "a GL vendor is at most " + std::to_string(kMaxVendorFilter) +
               " characters, none of them a control character";
    }
    // An empty day leaves its bound at the first or last calendar day, so one end alone gives an
    // open range that passes the order check below. The same day at both ends passes too.
    if ((!filters.from.empty() && !ReadCalendarDay(filters.from, filters.fromDay)) ||
        (!filters.to.empty() && !ReadCalendarDay(filters.to, filters.toDay))) {
        return "a day is written like 2027-01-04, from 1970 to 9999";
    }
    if (filters.fromDay > filters.toDay) {
        return "the range ends before it starts";
    }
    filters.signatures.platform = filters.platformTyped;
    filters.signatures.vendor = filters.vendorTyped;
    filters.signatures.fromDay = filters.fromDay;
    filters.signatures.toDay = filters.toDay;
    return "";
}

std::string HiddenField(const char* name, const std::string& value) {
    return value.empty() ? std::string()
                         : std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" +
                               HtmlEscape(value) + "\">";
}

// Needs filters without an error: the days go into the HTML unescaped, relying on ReadCalendarDay
// having accepted them. WGL with only a first day of 2027-01-04 gives "Only the machines on WGL;
// the weeks from 2027-01-04 to the last."
std::string Shown(const SStudioFilters& filters) {
    std::string shown;
    if (!filters.signatures.platform.empty()) {
        shown += " on " + HtmlEscape(filters.signatures.platform);
    }
    if (!filters.signatures.vendor.empty()) {
        shown += " with the GL vendor \"" + HtmlEscape(filters.signatures.vendor) + "\"";
    }
    std::string html = shown.empty() ? "Every machine" : "Only the machines" + shown;
    if (!filters.from.empty() || !filters.to.empty()) {
        html += "; the weeks from " +
                (filters.from.empty() ? std::string("the first") : filters.from) + " to " +
                (filters.to.empty() ? std::string("the last") : filters.to);
    }
    return html + ".";
}

}  // namespace

SStudioFilters ReadStudioFilters(const std::string& query) {
    SStudioFilters filters;
    CFormFields fields;
    // The bound is the what-if form's because one query carries the fields of both forms.
    if (query.size() > kMaxWhatIfQuery) {
        filters.error = "the form is longer than " + std::to_string(kMaxWhatIfQuery) + " bytes";
        return filters;
    }
    if (!ParseForm(query, fields)) {
        filters.error = "the form could not be read";
        return filters;
    }
    filters.error = ReadFields(fields, filters);
    if (!filters.error.empty()) {
        // ReadFields may have set one day before refusing the other: from=2027-01-04 with an
        // unreadable "to" leaves fromDay set. Without this reset the page would say that every
        // week is shown while the trends began there.
        const SStudioFilters none;
        filters.signatures = none.signatures;
        filters.fromDay = none.fromDay;
        filters.toDay = none.toDay;
    }
    return filters;
}

std::string RenderFilters(const SStudioFilters& filters) {
    std::string html =
        "<form id=\"filters\" method=\"get\" action=\"/studio/\"><p><label>Platform "
        "<select name=\"platform\"><option value=\"\">any</option>";
    for (const char* platform : kPlatforms) {
        html += std::string("<option") + (filters.platformTyped == platform ? " selected" : "") +
                ">" + platform + "</option>";
    }
    html += "</select></label> <label>GL vendor <input name=\"vendor\" size=\"24\" maxlength=\"" +
            std::to_string(kMaxVendorFilter) + "\" value=\"" + HtmlEscape(filters.vendorTyped) +
            "\"></label> <label>Weeks from <input type=\"date\" name=\"from\" value=\"" +
            HtmlEscape(filters.from) +
            "\"></label> <label>to <input type=\"date\" name=\"to\" value=\"" +
            HtmlEscape(filters.to) +
            "\"></label> <button type=\"submit\">Show</button></p></form>"
            "<p id=\"filters-note\">The filters narrow every share, the what-if and the trends "
            "(the reports beside the shares stay those of every machine). Days are UTC, both "
            "included: the shares and the what-if count the machines whose latest report came "
            "in the weeks that overlap them, as that report found them.</p>";
    if (!filters.error.empty()) {
        return html + "<p id=\"filters-error\">" + HtmlEscape(filters.error) +
               "; every machine and week is shown.</p>";
    }
    return html + "<p id=\"filters-shown\">" + Shown(filters) + "</p>";
}

std::string FilterFields(const SStudioFilters& filters) {
    if (!filters.error.empty()) {
        return "";
    }
    return HiddenField(kPlatformField, filters.signatures.platform) +
           HiddenField(kVendorField, filters.signatures.vendor) +
           HiddenField(kFromField, filters.from) + HiddenField(kToField, filters.to);
}
