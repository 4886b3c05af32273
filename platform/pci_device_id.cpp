/*
 * Reads the vendor and device numbers out of a Windows PCI device ID such as
 * "PCI\VEN_10DE&DEV_1C82". The text is upper-cased once, then searched for each labelled field,
 * and the caller's values are written only when both fields parse.
 */
#include "platform/pci_device_id.h"

#include <cctype>

namespace {

// Digits of a PCI vendor or device ID.
constexpr size_t kPciIdDigits = 4;

bool ReadField(const std::string& upper, const char* label, uint16_t* value) {
    const std::string tag = std::string(label) + "_";
    for (size_t at = upper.find(tag); at != std::string::npos; at = upper.find(tag, at + 1)) {
        // A field starts the ID or follows a separator ("PCI\", "&").
        if (at > 0 && upper[at - 1] != '\\' && upper[at - 1] != '&') {
            continue;
        }
        const size_t start = at + tag.size();
        // A field cut short or with a non-hex digit ends the search; later matches are not tried.
        if (upper.size() < start + kPciIdDigits) {
            return false;
        }
        unsigned parsed = 0;
        for (size_t i = start; i < start + kPciIdDigits; ++i) {
            const char c = upper[i];
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                return false;
            }
            // Upper-casing leaves only A to F as letters here: "10DE" runs 1, 16, 269, 4318.
            parsed = parsed * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
        }
        *value = static_cast<uint16_t>(parsed);
        return true;
    }
    return false;
}

}  // namespace

bool ParsePciDeviceId(const std::string& deviceId, uint16_t* vendorId, uint16_t* deviceIdOut) {
    std::string upper = deviceId;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Locals keep a half-parsed ID from reaching the caller, whose values stay untouched on
    // failure.
    uint16_t vendor = 0;
    uint16_t device = 0;
    if (!ReadField(upper, "VEN", &vendor) || !ReadField(upper, "DEV", &device)) {
        return false;
    }
    *vendorId = vendor;
    *deviceIdOut = device;
    return true;
}
