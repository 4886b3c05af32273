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

std::string ReadEntry(wxFileConfig& config, const char* entry) {
    wxString value;
    if (!config.Read(entry, &value)) {
        return std::string();
    }
    return std::string(value.Trim(true).Trim(false).utf8_str());
}

void OverrideFromEnvironment(std::string& setting, const char* variable) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') {
        setting = value;
    }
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
    path.AppendDir("gloamtest");
    return path.GetFullPath();
}

SAppSettings LoadAppSettings(const wxString& path) {
    SAppSettings settings;
    if (wxFileName::FileExists(path)) {
        wxFileConfig config(wxEmptyString, wxEmptyString, path, wxEmptyString,
                            wxCONFIG_USE_LOCAL_FILE);
        // Values are taken literally: a '$' in a key is not an environment
        // variable to expand.
        config.SetExpandEnvVars(false);
        settings.appKey = ReadEntry(config, kAppKeyEntry);
        settings.signingSecret = ReadEntry(config, kSigningSecretEntry);
        settings.apiUrl = ReadEntry(config, kApiUrlEntry);
        settings.caFile = ReadEntry(config, kCaFileEntry);
    }
    OverrideFromEnvironment(settings.appKey, kAppKeyVariable);
    OverrideFromEnvironment(settings.signingSecret, kSigningSecretVariable);
    OverrideFromEnvironment(settings.apiUrl, kApiUrlVariable);
    OverrideFromEnvironment(settings.caFile, kCaFileVariable);
    if (settings.apiUrl.empty()) {
        settings.apiUrl = DefaultApiUrl();
    }
    return settings;
}

wxString DescribeMissingSettings(const SAppSettings& settings, const wxString& path) {
    wxString missing;
    if (settings.appKey.empty()) {
        missing += wxString::Format("- the application key: set %s, or put a line \"%s=...\"\n",
                                    kAppKeyVariable, kAppKeyEntry);
    }
    if (settings.signingSecret.empty()) {
        missing += wxString::Format("- the signing secret: set %s, or put a line \"%s=...\"\n",
                                    kSigningSecretVariable, kSigningSecretEntry);
    }
    if (missing.empty()) {
        return wxEmptyString;
    }
    return "The web API settings are incomplete, so the test cannot sign in until they are "
           "given.\n\nMissing:\n" +
           missing + "\nPut the lines into the settings file " + path +
           " or set the environment variables before starting the program. The web API's "
           "operator issues the key and the secret (27 letters and digits each).";
}
