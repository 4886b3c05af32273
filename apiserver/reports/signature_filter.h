// Which machines a view of the studio page counts: those whose signature has
// the platform ("WGL", "GLX") and GL vendor asked for; an empty one matches
// any. Compared whole, as the driver wrote them.
#pragma once

#include <string>

struct SSignatureFilter {
    std::string platform;
    std::string vendor;

    bool Any() const { return !platform.empty() || !vendor.empty(); }
    bool Matches(const std::string& signaturePlatform, const std::string& signatureVendor) const {
        return (platform.empty() || platform == signaturePlatform) &&
               (vendor.empty() || vendor == signatureVendor);
    }
};

// The same in SQL over columns `platform` and `vendor` (blobs), with the
// filter's platform bound as blob ?1 and its vendor as blob ?2.
inline constexpr char kSignatureFilterSql[] =
    "(length(?1) = 0 OR platform = ?1) AND (length(?2) = 0 OR vendor = ?2)";
