#include "app/settings.h"

#include <cstdlib>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "api/hf_api.h"

const char* const kAppKeyVariable = "GLOAMTEST_APP_KEY";
const char* const kSigningSecretVariable = "GLOAMTEST_SIGNING_SECRET";
const char* const kApiUrlVariable = "GLOAMTEST_API_URL";
const char* const kCaFileVariable = "GLOAMTEST_CA_FILE";

namespace {

const char* const kAppKeyEntry = "AppKey";
const char* const kSigningSecretEntry = "SigningSecret";
const char* const kApiUrlEntry = "ApiUrl";
const char* const kCaFileEntry = "CaFile";

// Blanks are trimmed from both ends, so an entry of blanks alone leaves the setting empty and its
// source at kDefault, just like an absent entry.
void ReadEntry(wxFileConfig& config, const char* entry, std::string& setting,
               ESettingSource& source) {
    wxString value;
    if (!config.Read(entry, &value)) {
        return;
    }
    setting = std::string(value.Trim(true).Trim(false).utf8_str());
    if (!setting.empty()) {
        source = ESettingSource::kFile;
    }
}

// A variable's value in UTF-8, as the settings hold it: on Windows read
// wide, since the narrow environment is in the ANSI code page (a CA file's
// path with other letters would not survive it); on Linux the bytes as they
// are.
std::string EnvironmentValue(const char* variable) {
#ifdef __WXMSW__
    wxString value;
    return wxGetEnv(variable, &value) ? std::string(value.utf8_str()) : std::string();
#else
    const char* value = std::getenv(variable);
    return value != nullptr ? std::string(value) : std::string();
#endif
}

void OverrideFromEnvironment(std::string& setting, ESettingSource& source, const char* variable) {
    const std::string value = EnvironmentValue(variable);
    if (!value.empty()) {
        setting = value;
        source = ESettingSource::kVariable;
    }
}

// "GLOAMTEST_APP_KEY", "AppKey in PATH" or "the build's default", for the
// message about one setting.
wxString Origin(const SAppSettings& settings, ESettingSource source, const char* variable,
                const char* entry) {
    switch (source) {
        case ESettingSource::kVariable:
            return wxString::FromUTF8(variable);
        case ESettingSource::kFile:
            break;
        case ESettingSource::kDefault:
            return "the build's default";
    }
    // Reached for kFile only; the result reads like "ApiUrl in " followed by the path.
    return wxString::Format("%s in %s", entry, settings.path);
}

// One line about the key or the secret; empty when it is well formed.
wxString DescribeCredential(const SAppSettings& settings, const wxString& what,
                            const std::string& value, ESettingSource source, const char* variable,
                            const char* entry) {
    // Tested before the format: an empty value still has the source kDefault, so the message
    // further down would blame the build's default instead of saying where to put the value.
    if (value.empty()) {
        return wxString::Format("- %s is missing: set %s, or put a line \"%s=...\" into %s\n", what,
                                variable, entry, settings.path);
    }
    if (IsWellFormedCredential(value)) {
        return wxEmptyString;
    }
    // The length only: the value may be a secret.
    return wxString::Format(
        "- %s from %s is not %d ASCII letters and digits (it has %d characters)\n", what,
        Origin(settings, source, variable, entry), static_cast<int>(kCredentialLength),
        static_cast<int>(value.size()));
}

// Nothing is wrong but a key or a secret not given at all.
bool OnlyMissing(const SAppSettings& settings) {
    // A folder in place of the file makes this false even when both values are merely absent,
    // because adding lines to that path cannot help until the folder is gone.
    return !settings.pathIsFolder &&
           (settings.appKey.empty() || IsWellFormedCredential(settings.appKey)) &&
           (settings.signingSecret.empty() || IsWellFormedCredential(settings.signingSecret));
}

}  // namespace

// The build option GLOAMTEST_DEFAULT_API_URL, as the web API client holds it.
std::string DefaultApiUrl() {
    return CHFApi::DefaultBaseUrl();
}

wxString SettingsFilePath() {
#ifdef __WXMSW__
    // The user's application-data folder (%APPDATA%), where Windows
    // programs keep their settings.
    wxFileName path(wxStandardPaths::Get().GetUserConfigDir(), "gloamtest.ini");
#else
    wxFileName path(wxGetHomeDir(), "gloamtest.conf");
    path.AppendDir(".config");
#endif
    // The second folder goes below the first, giving <home>/.config/gloamtest/gloamtest.conf. This
    // only composes a path: nothing is created or looked up on disk.
    path.AppendDir("gloamtest");
    return path.GetFullPath();
}

SAppSettings LoadAppSettings(const wxString& path) {
    SAppSettings settings;
    settings.path = path;
    settings.pathIsFolder = wxFileName::DirExists(path);
    if (!settings.pathIsFolder && wxFileName::FileExists(path)) {
        // Values are taken literally, as typed: a backslash is no escape
        // (C:\users\ca.pem is a Windows path, not "C:" and a carriage return),
        // quotes are part of the value, and a '$' is not an environment
        // variable to expand. The file is read as UTF-8 (a byte-order mark
        // is dropped), with LF or CR LF line ends.
        wxFileConfig config(wxEmptyString, wxEmptyString, path, wxEmptyString,
                            wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS);
        config.SetExpandEnvVars(false);
        ReadEntry(config, kAppKeyEntry, settings.appKey, settings.appKeyFrom);
        ReadEntry(config, kSigningSecretEntry, settings.signingSecret, settings.signingSecretFrom);
        ReadEntry(config, kApiUrlEntry, settings.apiUrl, settings.apiUrlFrom);
        ReadEntry(config, kCaFileEntry, settings.caFile, settings.caFileFrom);
    }
    OverrideFromEnvironment(settings.appKey, settings.appKeyFrom, kAppKeyVariable);
    OverrideFromEnvironment(settings.signingSecret, settings.signingSecretFrom,
                            kSigningSecretVariable);
    OverrideFromEnvironment(settings.apiUrl, settings.apiUrlFrom, kApiUrlVariable);
    OverrideFromEnvironment(settings.caFile, settings.caFileFrom, kCaFileVariable);
    if (settings.apiUrl.empty()) {
        settings.apiUrl = DefaultApiUrl();
        settings.apiUrlFrom = ESettingSource::kDefault;
    }
    // Method names are appended to the base URL: without the "/" the last
    // path step would run into them.
    if (settings.apiUrl.back() != '/') {
        settings.apiUrl += '/';
        settings.apiUrlSlashAdded = true;
    }
    return settings;
}

bool IsWellFormedCredential(const std::string& value) {
    if (value.size() != kCredentialLength) {
        return false;
    }
    for (char c : value) {
        // Explicit ranges keep the test independent of the locale and well defined for negative
        // char values. Length is counted in bytes, so 27 characters with one accented letter are
        // 28 bytes in UTF-8 and already fail above.
        const bool letterOrDigit =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letterOrDigit) {
            return false;
        }
    }
    return true;
}

// The address and the CA file are not judged here, so a wrong one does not stop a run at this
// check.
bool SettingsUsable(const SAppSettings& settings) {
    return IsWellFormedCredential(settings.appKey) &&
           IsWellFormedCredential(settings.signingSecret);
}

wxString DescribeKeySource(const SAppSettings& settings) {
    const bool keyFromVariable = settings.appKeyFrom == ESettingSource::kVariable;
    const bool secretFromVariable = settings.signingSecretFrom == ESettingSource::kVariable;
    if (keyFromVariable && secretFromVariable) {
        return wxString::Format("%s and %s", kAppKeyVariable, kSigningSecretVariable);
    }
    if (keyFromVariable) {
        return wxString::Format("%s and %s", kAppKeyVariable, settings.path);
    }
    if (secretFromVariable) {
        return wxString::Format("%s and %s", settings.path, kSigningSecretVariable);
    }
    // Also the answer when neither value was given, as the file is then the place to add them.
    return settings.path;
}

wxString DescribeSettingsProblems(const SAppSettings& settings) {
    wxString text;
    if (settings.pathIsFolder) {
        text += "The settings path " + settings.path +
                " is a folder, not a file, so no settings were read from it.\n\n";
    }
    const wxString problems =
        DescribeCredential(settings, "the application key", settings.appKey, settings.appKeyFrom,
                           kAppKeyVariable, kAppKeyEntry) +
        DescribeCredential(settings, "the signing secret", settings.signingSecret,
                           settings.signingSecretFrom, kSigningSecretVariable, kSigningSecretEntry);
    // A folder at the settings path with both values supplied by variables ends here: the folder
    // sentence is returned alone, and Trim drops its trailing blank line. SettingsAllowRun shows
    // no box in that case, because the settings are usable.
    if (problems.empty()) {
        return text.empty() ? wxString() : text.Trim();
    }
    return text +
           (OnlyMissing(settings)
                ? "The web API settings are incomplete, so the test cannot sign in "
                  "until they are given.\n\n"
                : "The web API settings cannot sign a request, so the test cannot sign "
                  "in until they are corrected.\n\n") +
           problems + "\nPut the lines into the settings file " + settings.path +
           " or set the environment variables before starting the program. The web API's "
           "operator issues the key and the secret (" +
           wxString::Format("%d", static_cast<int>(kCredentialLength)) +
           " letters and digits each).";
}

wxString SettingsProblemTitle(const SAppSettings& settings) {
    return OnlyMissing(settings) ? "Settings missing" : "Settings not valid";
}

wxString DescribeApiUrlCorrection(const SAppSettings& settings) {
    if (!settings.apiUrlSlashAdded) {
        return wxEmptyString;
    }
    return "The web API address from " +
           Origin(settings, settings.apiUrlFrom, kApiUrlVariable, kApiUrlEntry) +
           " had no final \"/\"; using " +
           wxString::FromUTF8(settings.apiUrl) + ".";
}
