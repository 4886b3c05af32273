#include "glprobe/gl_info.h"

#include <vector>

#include "glload/extension_list.h"
#include "glload/gl_loader.h"
#include "glprobe/driver_text.h"
#include "platform/gl_binding.h"
#include "webapi/stats_document.h"

namespace {

// Separators of the two forms of each list: the log's, and the report's
// (the web API's).
constexpr const char kLogSeparator[] = "\n\t\t";
constexpr const char kReportSeparator[] = {kStatsExtensionSeparator, '\0'};
// Between the names of the driver's whole extension string.
constexpr const char kWholeStringSeparator[] = " ";

std::string Join(const std::vector<std::string>& names, const std::string& separator) {
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += names[i];
    }
    return joined;
}

// The names of GL 3.0's indexed query, in the driver's index order. The
// count is the driver's own; a name it does not give as UTF-8 text stays in
// the list as an empty entry, so the log shows that something was there.
std::string JoinIndexedNames(const SGLExtensionEntries& entries, int32_t& count,
                             const std::string& separator) {
    count = entries.driverCount;
    std::string list;
    for (size_t i = 0; i < entries.names.size(); ++i) {
        if (i > 0) {
            list += separator;
        }
        list += DriverText(entries.names[i]);
    }
    return list;
}

// The whole string of the GL list, or with `platform` of the window-system
// list, as UTF-8 text.
std::string WholeExtensionString(const SGLExtensionEntries& entries, bool platform) {
    if (!platform) {
        return DriverText(entries.whole);
    }
    if (pfn_wglGetExtensionsStringARB == nullptr) {
        return std::string();
    }
    return DriverText(pfn_wglGetExtensionsStringARB(GetGLDriver().getCurrentDevice()));
}

}  // namespace

std::string ListExtensions(int32_t& count, const std::string& separator, bool platform) {
    const SGLExtensionEntries entries = platform ? SGLExtensionEntries() : ReadGLExtensionEntries();
    if (entries.indexed) {
        return JoinIndexedNames(entries, count, separator);
    }
    std::string raw = WholeExtensionString(entries, platform);
    std::vector<std::string> names = SplitExtensionString(raw.c_str());
    count = static_cast<int32_t>(names.size());
    if (separator == kWholeStringSeparator) {
        return raw;
    }
    return Join(names, separator);
}

CGLInfo ReadGLInfo() {
    const CGLDriver& driver = GetGLDriver();
    CGLInfo info;
    info.version = DriverText(driver.getString(GL_VERSION));
    info.renderer = DriverText(driver.getString(GL_RENDERER));
    info.vendor = DriverText(driver.getString(GL_VENDOR));
    int32_t count = 0;
    info.glExtensionsForLog = ListExtensions(count, kLogSeparator, false);
    info.glExtensionsForReport = ListExtensions(count, kReportSeparator, false);
    info.glExtensionCount = count;
    info.platformExtensionsForReport = ListExtensions(count, kReportSeparator, true);
    info.platformExtensionsForLog = ListExtensions(count, kLogSeparator, true);
    info.platformExtensionCount = count;
    info.platformName = driver.name;
    return info;
}

std::string FormatGLInfoLog(const CGLInfo& info) {
    std::string text;
    text += "GL Info:\n\tVendor: " + info.vendor + "\n\tRenderer: " + info.renderer +
            "\n\tVersion: " + info.version + "\n";
    text += "\tExtensions(" + std::to_string(info.glExtensionCount) + "): " + kLogSeparator +
            info.glExtensionsForLog + "\n";
    text += "\t" + info.platformName + " Extensions(" +
            std::to_string(info.platformExtensionCount) + "): " + kLogSeparator +
            info.platformExtensionsForLog + "\n";
    return text;
}
