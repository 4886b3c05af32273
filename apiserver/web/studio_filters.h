// The studio page's filters, plain GET fields of the page's query read with
// every size bounded: "platform" ("WGL" or "GLX"), "vendor" (the GL vendor
// as the driver wrote it) and "from" and "to", days as "YYYY-MM-DD" (UTC),
// both included, narrow every view: the shares and the what-if to the
// machines whose latest report is of the weeks that overlap the days, the
// trends to those weeks. Without them the page covers every machine and the
// whole history. Everything shown from them is escaped.
#pragma once

#include <cstdint>
#include <string>

#include "apiserver/reports/iso_week.h"
#include "apiserver/reports/signature_filter.h"

// At most this long, without control characters.
constexpr size_t kMaxVendorFilter = 100;

struct SStudioFilters {
    SSignatureFilter signatures;
    std::string from;  // as typed, once read
    std::string to;
    int64_t fromDay = kFirstCalendarDay;
    int64_t toDay = kLastCalendarDay;
    // Why the fields could not be read; then the page is shown unfiltered.
    std::string error;
    std::string platformTyped;  // as given, to show again
    std::string vendorTyped;
};

SStudioFilters ReadStudioFilters(const std::string& query);

// The filters' form with what it was given, and what the page shows.
std::string RenderFilters(const SStudioFilters& filters);
// The hidden fields that carry the filters in another form of the page.
std::string FilterFields(const SStudioFilters& filters);
