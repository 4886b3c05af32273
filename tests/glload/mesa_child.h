// Runs real-driver work under chosen Mesa settings. Mesa reads
// MESA_GL_VERSION_OVERRIDE and MESA_EXTENSION_OVERRIDE once per process, so
// the work runs in a forked child with the settings in its environment, and
// glxinfo, the reference, runs under the same settings.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct CMesaSetting {
    const char* label;
    const char* versionOverride;    // MESA_GL_VERSION_OVERRIDE; null leaves it unset
    const char* extensionOverride;  // MESA_EXTENSION_OVERRIDE; null leaves it unset
};

// Named results that a child hands back.
using CChildFields = std::map<std::string, std::string>;

// Forks, applies the setting in the child, runs `work` there and collects the
// fields it returns. False with a reason in *error when the child fails,
// crashes or runs out of time.
bool RunInMesaChild(const CMesaSetting& setting, const std::function<CChildFields()>& work,
                    CChildFields* fields, std::string* error);

// What glxinfo reports for the compatibility context under a setting.
struct CGlxinfoReport {
    bool ok = false;
    std::string vendor;
    std::string renderer;
    std::string version;
    std::vector<std::string> glExtensions;   // "OpenGL extensions:"
    std::vector<std::string> glxExtensions;  // "GLX extensions:"
    // "OpenGL core profile version string:", empty when glxinfo gives none.
    std::string coreVersion;
};
CGlxinfoReport RunGlxinfo(const CMesaSetting& setting);

// `command` run through env(1) with exactly the setting's Mesa variables.
std::vector<std::string> CommandUnderSetting(const CMesaSetting& setting,
                                             const std::vector<std::string>& command);

// Helpers for list fields: names joined by single spaces, and back.
std::string JoinNames(const std::vector<std::string>& names);
std::vector<std::string> SplitNames(const std::string& text);
std::vector<std::string> Sorted(std::vector<std::string> names);
