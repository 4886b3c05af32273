// The GL information of a test run: the driver's identification strings and
// extension lists, and the text of the log's GL information section. Texts
// are UTF-8 (the driver's bytes, checked); the window shows them.
#pragma once

#include <cstdint>
#include <string>

// The extension list of the current context joined with `separator`: the GL
// extensions, or with `platform` the window-system (WGL or GLX) ones. Stores
// the number of names in `count`. A GL list of a 3.0 context comes from the
// indexed query (driver order); other lists come from the whole string, which
// is returned unchanged when the separator is one space. Needs InitGLLoader
// to have run for the current context.
std::string ListExtensions(int32_t& count, const std::string& separator, bool platform);

struct CGLInfo {
    std::string vendor;
    std::string renderer;
    std::string version;
    std::string glExtensionsForLog;     // one name per line
    std::string glExtensionsForReport;  // the report's form (webapi/stats_document.h)
    int32_t glExtensionCount = 0;
    std::string platformExtensionsForLog;
    std::string platformExtensionsForReport;
    int32_t platformExtensionCount = 0;
    std::string platformName;  // the binding: "GLX", "WGL"
};

// Reads the strings and lists of the current context. Call after
// InitGLLoader, with the same context current.
CGLInfo ReadGLInfo();

// The log's GL information section, from "GL Info:" to the end of the
// platform extension section.
std::string FormatGLInfoLog(const CGLInfo& info);
