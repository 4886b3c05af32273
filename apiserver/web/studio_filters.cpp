#include "apiserver/web/studio_filters.h"

#include "apiserver/web/what_if_form.h"
#include "webapi/form_encoding.h"

namespace {

const char kFromField[] = "from";
const char kToField[] = "to";

}  // namespace

SStudioFilters ReadStudioFilters(const std::string& query) {
    SStudioFilters filters;
    CFormFields fields;
    if (query.size() > kMaxWhatIfQuery) {
        filters.error = "the form is longer than " + std::to_string(kMaxWhatIfQuery) + " bytes";
        return filters;
    }
    if (!ParseForm(query, fields)) {
        filters.error = "the form could not be read";
        return filters;
    }
    filters.from = fields[kFromField];
    filters.to = fields[kToField];
    if ((!filters.from.empty() && !ReadCalendarDay(filters.from, filters.fromDay)) ||
        (!filters.to.empty() && !ReadCalendarDay(filters.to, filters.toDay))) {
        filters.error = "a day is written like 2027-01-04, from 1970 to 9999";
    } else if (filters.fromDay > filters.toDay) {
        filters.error = "the range ends before it starts";
    }
    if (!filters.error.empty()) {
        filters.fromDay = kFirstCalendarDay;
        filters.toDay = kLastCalendarDay;
    }
    return filters;
}
