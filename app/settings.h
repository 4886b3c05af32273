// The settings of the program: application key, signing secret, web API
// base URL and an extra CA file for a private https server. Environment
// variables override the settings file; the base URL falls back to the
// build's default. Each setting remembers where it came from, so that a
// message about it names the file or the variable to change.
#pragma once

#include <cstddef>
#include <string>

#include <wx/string.h>

// The application key and the signing secret are exactly this many ASCII
// letters and digits.
constexpr size_t kCredentialLength = 27;

enum class ESettingSource {
    kDefault,   // neither given: empty, or the build's default base URL
    kFile,      // the settings file
    kVariable,  // its environment variable
};

struct SAppSettings {
    std::string appKey;
    std::string signingSecret;  // never logged, shown or written
    std::string apiUrl;
    std::string caFile;  // empty: the system's trust anchors alone
    ESettingSource appKeyFrom = ESettingSource::kDefault;
    ESettingSource signingSecretFrom = ESettingSource::kDefault;
    ESettingSource apiUrlFrom = ESettingSource::kDefault;
    ESettingSource caFileFrom = ESettingSource::kDefault;
    wxString path;                  // the settings file that was looked for
    bool pathIsFolder = false;      // it is a folder, so nothing was read from it
    bool apiUrlSlashAdded = false;  // the base URL lacked its final "/", now added
};

// Environment variables, one per setting.
extern const char* const kAppKeyVariable;         // GLOAMTEST_APP_KEY
extern const char* const kSigningSecretVariable;  // GLOAMTEST_SIGNING_SECRET
extern const char* const kApiUrlVariable;         // GLOAMTEST_API_URL
extern const char* const kCaFileVariable;         // GLOAMTEST_CA_FILE

// The base URL used when neither the environment nor the file names one.
std::string DefaultApiUrl();

// ~/.config/gloamtest/gloamtest.conf
wxString SettingsFilePath();

// Reads the settings file at `path` (a missing file, or a folder, counts as
// empty), then lets each non-empty environment variable override its
// setting. A base URL without a final "/" gets one.
SAppSettings LoadAppSettings(const wxString& path);

// Exactly kCredentialLength ASCII letters and digits.
bool IsWellFormedCredential(const std::string& value);

// True when the key and the secret can sign a request.
bool SettingsUsable(const SAppSettings& settings);

// Where the key and the secret came from, for "check them in ...": the
// settings file's path, the variables' names, or both.
wxString DescribeKeySource(const SAppSettings& settings);

// A message in plain words naming each missing or malformed setting, where
// it came from and where to put it, and a settings path that is a folder;
// empty when there is nothing to say. The secret's value is never in it.
wxString DescribeSettingsProblems(const SAppSettings& settings);
// The title of the box that shows DescribeSettingsProblems.
wxString SettingsProblemTitle(const SAppSettings& settings);

// The log line for a base URL that got its final "/"; empty when it had one.
wxString DescribeApiUrlCorrection(const SAppSettings& settings);
