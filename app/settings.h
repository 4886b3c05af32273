// The settings of the program: application key, signing secret, web API
// base URL and an extra CA file for a private https server. Environment variables override the
// settings file; the base URL falls back to the build's default.
#pragma once

#include <string>

#include <wx/string.h>

struct SAppSettings {
    std::string appKey;
    std::string signingSecret;  // never logged, shown or written
    std::string apiUrl;
    std::string caFile;  // empty: the system's trust anchors alone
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

// Reads the settings file at `path` (a missing file counts as empty), then
// lets each non-empty environment variable override its setting.
SAppSettings LoadAppSettings(const wxString& path);

// A message in plain words naming each missing setting and where to put it;
// empty when the key and the secret are both present.
wxString DescribeMissingSettings(const SAppSettings& settings, const wxString& path);
