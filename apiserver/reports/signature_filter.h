// Which machines a view of the studio page counts: those whose signature has
// the platform ("WGL", "GLX") and GL vendor asked for (an empty one matches
// any; compared whole, as the driver wrote them), and, when Dated, whose
// latest report was received in the weeks that overlap the days `fromDay`
// to `toDay`.
#pragma once

#include <cstdint>
#include <string>

#include "apiserver/reports/iso_week.h"

struct SSignatureFilter {
    std::string platform;
    std::string vendor;
    int64_t fromDay = kFirstCalendarDay;
    int64_t toDay = kLastCalendarDay;

    bool Dated() const { return fromDay != kFirstCalendarDay || toDay != kLastCalendarDay; }
    bool Matches(const std::string& signaturePlatform, const std::string& signatureVendor) const {
        return (platform.empty() || platform == signaturePlatform) &&
               (vendor.empty() || vendor == signatureVendor);
    }
};

// The same in SQL over columns `platform` and `vendor` (blobs), with the
// filter's platform bound as blob ?1 and its vendor as blob ?2.
inline constexpr char kSignatureFilterSql[] =
    "(length(?1) = 0 OR platform = ?1) AND (length(?2) = 0 OR vendor = ?2)";
