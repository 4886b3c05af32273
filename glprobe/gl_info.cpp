#include "glprobe/gl_info.h"

#include <vector>

#include "glload/gl_loader.h"
#include "glprobe/driver_text.h"
#include "platform/gl_binding.h"

namespace {

// Separators of the two forms of each list.
constexpr const char kLogSeparator[] = "\n\t\t";
constexpr const char kReportSeparator[] = " ";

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

// GL 3.0's indexed query, in the driver's index order. The count is the
// driver's own; a name it does not give as UTF-8 text stays in the list as
// an empty entry, so the log shows that something was there.
std::string ListIndexedExtensions(int32_t& count, const std::string& separator) {
    GLint total = 0;
    GetGLDriver().getIntegerv(GL_NUM_EXTENSIONS, &total);
    count = total;
    std::string list;
    for (GLint i = 0; i < total; ++i) {
        if (i > 0) {
            list += separator;
        }
        list += DriverText(pfn_glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    }
    return list;
}

std::string WholeExtensionString(bool platform) {
    const CGLDriver& driver = GetGLDriver();
    if (!platform) {
        return DriverText(driver.getString(GL_EXTENSIONS));
    }
    if (pfn_wglGetExtensionsStringARB == nullptr) {
        return std::string();
    }
    return DriverText(pfn_wglGetExtensionsStringARB(driver.getCurrentDevice()));
}

std::vector<std::string> SplitAtSpaces(const std::string& text) {
    std::vector<std::string> names;
    size_t start = text.find_first_not_of(' ');
    while (start != std::string::npos) {
        size_t end = text.find(' ', start);
        names.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(' ', end);
    }
    return names;
}

}  // namespace

std::string ListExtensions(int32_t& count, const std::string& separator, bool platform) {
    // Without glGetStringi the indexed query cannot run; a 3.0 compatibility
    // context still answers the whole string.
    if (!platform && has_GL_VERSION_3_0 && pfn_glGetStringi != nullptr) {
        return ListIndexedExtensions(count, separator);
    }
    std::string raw = WholeExtensionString(platform);
    std::vector<std::string> names = SplitAtSpaces(raw);
    count = static_cast<int32_t>(names.size());
    if (separator == kReportSeparator) {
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
