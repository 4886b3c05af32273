// The studio page's filters, plain GET fields of the page's query read with
// every size bounded: "from" and "to", days as "YYYY-MM-DD" (UTC), both
// included. Without them the page covers the whole history.
#pragma once

#include <cstdint>
#include <string>

#include "apiserver/reports/iso_week.h"

struct SStudioFilters {
    std::string from;  // as typed, once read
    std::string to;
    int64_t fromDay = kFirstCalendarDay;
    int64_t toDay = kLastCalendarDay;
    std::string error;  // why the fields could not be read; then nothing is shown for them
};

SStudioFilters ReadStudioFilters(const std::string& query);
