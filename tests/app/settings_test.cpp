// Settings: the file, the environment over it, the build's default URL, and
// the start-up explanation of a missing key or secret (which must never
// carry the secret itself).
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "api/hf_api.h"
#include "app/response_text.h"
#include "app/settings.h"
#include "tests/app/sign_in_servers.h"
#include "tests/support/scoped_env.h"

namespace {

// A temporary settings file and a clean environment for the three variables,
// both restored afterwards (the variables also after a test set them).
class SettingsTest : public testing::Test {
  protected:
    // CreateTempFileName also creates the file, so every test starts with an existing, empty
    // settings file; a test that wants none must remove it first.
    void SetUp() override { path = wxFileName::CreateTempFileName("gloamtest-settings"); }
    void TearDown() override {
        if (wxFileExists(path)) {
            wxRemoveFile(path);
        }
        if (wxDirExists(Folder())) {
            wxFileName::Rmdir(Folder(), wxPATH_RMDIR_RECURSIVE);
        }
    }
    // A folder beside the file, for files that a setting names.
    wxString Folder() const { return path + "-files"; }
    // The stream is a temporary that closes at the end of the statement, so the content is written
    // before LoadAppSettings reads it. Opening truncates, so a loop can write case after case to
    // one path, and binary mode keeps CR LF and LF as given on Windows too.
    void WriteFile(const std::string& content) {
        std::ofstream(path.ToStdString(), std::ios::binary) << content;
    }

    // These members are built before SetUp and destroyed after TearDown. A CScopedEnv inside a
    // test ends before them, so values are put back in reverse order and the one from before the
    // test comes last.
    CScopedEnv appKey{kAppKeyVariable, nullptr};
    CScopedEnv signingSecret{kSigningSecretVariable, nullptr};
    CScopedEnv apiUrl{kApiUrlVariable, nullptr};
    CScopedEnv caFile{kCaFileVariable, nullptr};
    wxString path;
};

// Both values are 27 ASCII letters and digits, a shape that SettingsUsable accepts. Changing their
// length or characters would turn the cases that expect usable settings into malformed ones.
const char* const kKey = "AbCdEfGhIjKlMnOpQrStUvWxYz1";
const char* const kSecret = "Zz9Yy8Xx7Ww6Vv5Uu4Tt3Ss2Rr1";

TEST_F(SettingsTest, FileGivesEverySetting) {
    WriteFile(std::string("AppKey=") + kKey + "\nSigningSecret=" + kSecret +
              "\nApiUrl=https://127.0.0.1:9/api/\nCaFile=/etc/private-ca.pem\n");
    const SAppSettings settings = LoadAppSettings(path);
    EXPECT_EQ(settings.appKey, kKey);
    EXPECT_EQ(settings.signingSecret, kSecret);
    EXPECT_EQ(settings.apiUrl, "https://127.0.0.1:9/api/");
    EXPECT_EQ(settings.caFile, "/etc/private-ca.pem");
    for (ESettingSource from : {settings.appKeyFrom, settings.signingSecretFrom,
                                settings.apiUrlFrom, settings.caFileFrom}) {
        EXPECT_EQ(from, ESettingSource::kFile);
    }
    EXPECT_FALSE(settings.apiUrlSlashAdded);
    EXPECT_TRUE(SettingsUsable(settings));
    EXPECT_EQ(DescribeSettingsProblems(settings), "");
    // Key and secret come from the same file, so the path is named once and not twice with an
    // "and" between.
    EXPECT_EQ(DescribeKeySource(settings), path);
}

TEST_F(SettingsTest, EnvironmentOverridesTheFileSettingBySetting) {
    WriteFile(
        "AppKey=fromfile\nSigningSecret=fromfile\nApiUrl=http://127.0.0.1:9/api/\nCaFile=a.pem\n");
    CScopedEnv key(kAppKeyVariable, kKey);
    CScopedEnv url(kApiUrlVariable, "http://127.0.0.1:10/api/");
    CScopedEnv ca(kCaFileVariable, "b.pem");
    CScopedEnv secret(kSigningSecretVariable, "");  // empty: the file's value stands
    const SAppSettings settings = LoadAppSettings(path);
    EXPECT_EQ(settings.appKey, kKey);
    // "fromfile" has 8 characters instead of 27, yet it is kept as read: LoadAppSettings hands
    // over the value and leaves judging its shape to SettingsUsable.
    EXPECT_EQ(settings.signingSecret, "fromfile");
    EXPECT_EQ(settings.apiUrl, "http://127.0.0.1:10/api/");
    EXPECT_EQ(settings.caFile, "b.pem");
    EXPECT_EQ(settings.appKeyFrom, ESettingSource::kVariable);
    EXPECT_EQ(settings.signingSecretFrom, ESettingSource::kFile);
    EXPECT_EQ(settings.apiUrlFrom, ESettingSource::kVariable);
    EXPECT_EQ(settings.caFileFrom, ESettingSource::kVariable);
    EXPECT_EQ(DescribeKeySource(settings), "GLOAMTEST_APP_KEY and " + path);
}

TEST_F(SettingsTest, MissingFileAndEnvironmentGiveTheBuildDefaultUrl) {
    // SetUp created the file, so it has to go before its absence can be tested.
    wxRemoveFile(path);
    const SAppSettings settings = LoadAppSettings(path);
    EXPECT_EQ(settings.appKey, "");
    EXPECT_EQ(settings.signingSecret, "");
    EXPECT_EQ(settings.apiUrl, DefaultApiUrl());
    EXPECT_EQ(settings.apiUrlFrom, ESettingSource::kDefault);
    EXPECT_EQ(settings.appKeyFrom, ESettingSource::kDefault);
    EXPECT_EQ(SettingsProblemTitle(settings), "Settings missing");
}

TEST_F(SettingsTest, ValuesAreTakenLiterally) {
    // No expansion of $VARIABLES, surrounding blanks dropped.
    CScopedEnv expanded("GLOAMTEST_TEST_EXPANDED", "expanded");
    WriteFile("AppKey = key$GLOAMTEST_TEST_EXPANDED \nSigningSecret=s\n");
    const SAppSettings settings = LoadAppSettings(path);
    EXPECT_EQ(settings.appKey, "key$GLOAMTEST_TEST_EXPANDED");
}

// Backslashes are no escapes and quotes no quoting: a Windows path works as
// typed, on both systems, as do letters outside ASCII (the file is UTF-8).
// A byte-order mark and CR LF line ends, as Windows editors write them,
// are read too.
TEST_F(SettingsTest, ValuesAreReadAsWritten) {
    const std::string key = kKey;
    // If the mark were not dropped, the first name would begin with these three bytes and CaFile
    // would not be found. It stands in a string of its own because a hex escape takes in all hex
    // digits after it, and the "CaF" of CaFile would be read as more of them.
    const std::string byteOrderMark = "\xef\xbb\xbf";
    // Each file sets CaFile, and some set AppKey on a neighbouring line to show where a value
    // ends. With "C:\certs\" the last backslash must not join the next line to the value, so the
    // key there is still found.
    const struct {
        const char* why;
        std::string file;
        std::string caFile;
        std::string appKey;  // empty: none in the file
    } cases[] = {
        {"Windows path", "CaFile=C:\\users\\root\\ca.pem\n", "C:\\users\\root\\ca.pem", ""},
        {"spaces and umlauts", "CaFile=C:\\Users\\J\xc3\xbcrgen M\xc3\xbcller\\ca files\\ca.pem\n",
         "C:\\Users\\J\xc3\xbcrgen M\xc3\xbcller\\ca files\\ca.pem", ""},
        {"Linux path with spaces and umlauts",
         "CaFile=/home/j\xc3\xbcrgen/ca files/\xc3\xbc ca.pem\n",
         "/home/j\xc3\xbcrgen/ca files/\xc3\xbc ca.pem", ""},
        {"what escapes would have been", "CaFile=C:\\new\\tab\\r\\\"x\\\\y\\t.pem\n",
         "C:\\new\\tab\\r\\\"x\\\\y\\t.pem", ""},
        {"trailing backslash", "CaFile=C:\\certs\\\nAppKey=" + key + "\n", "C:\\certs\\", key},
        {"network path", "CaFile=\\\\server\\share\\ca.pem\n", "\\\\server\\share\\ca.pem", ""},
        {"quotes are part of the value", "CaFile=\"C:\\Program Files\\ca.pem\"\n",
         "\"C:\\Program Files\\ca.pem\"", ""},
        {"a leading quote alone", "CaFile=\"ca.pem\n", "\"ca.pem", ""},
        {"byte-order mark and CR LF",
         byteOrderMark + "CaFile=C:\\ca\\ca.pem\r\nAppKey=" + key + "\r\n", "C:\\ca\\ca.pem", key},
        {"CR LF without a final line end", "AppKey=" + key + "\r\nCaFile=C:\\ca.pem", "C:\\ca.pem",
         key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WriteFile(c.file);
        const SAppSettings settings = LoadAppSettings(path);
        EXPECT_EQ(settings.caFile, c.caFile);
        EXPECT_EQ(settings.caFileFrom, ESettingSource::kFile);
        // The fixture keeps the key's variable out of the way, so a case without an AppKey line
        // must give an empty key.
        EXPECT_EQ(settings.appKey, c.appKey);
    }
}

// GLOAMTEST_CA_FILE with letters outside ASCII (and outside the Windows
// code page) arrives in UTF-8 as well.
TEST_F(SettingsTest, ACaFileVariableOutsideAsciiArrivesInUtf8) {
    // No settings file is written here, so the one from SetUp stays empty and the value can come
    // from the variable alone.
    const std::string file =
        "C:\\Users\\J\xc3\xbcrgen\\\xd1\x81\xd0\xb5\xd1\x80\xd1\x82 \xe8\xaf\x81\xe4\xb9\xa6.pem";
#ifdef _WIN32
    // The narrow environment is the ANSI code page's: set it wide.
    ASSERT_TRUE(wxSetEnv(kCaFileVariable, wxString::FromUTF8(file)));
    const SAppSettings settings = LoadAppSettings(path);
    wxUnsetEnv(kCaFileVariable);
#else
    CScopedEnv variable(kCaFileVariable, file.c_str());
    const SAppSettings settings = LoadAppSettings(path);
#endif
    EXPECT_EQ(settings.caFile, file);
    EXPECT_EQ(settings.caFileFrom, ESettingSource::kVariable);
}

// A CA file at a path with spaces and letters outside ASCII, named in the
// settings file as typed, verifies the real server over https: the path
// reaches OpenSSL in UTF-8, as it reads file names on Windows too.
TEST_F(SettingsTest, ACaFileAtAPathOutsideAsciiVerifiesTheServer) {
    CSignInServers servers(CSignInServers::EKind::kHttps);
    // Target() can be empty or incomplete after a failed set-up, so the test stops here rather
    // than sign in with such values.
    ASSERT_TRUE(servers.Ready()) << servers.Error();
    const SSignInTarget& target = servers.Target();
    wxFileName folder = wxFileName::DirName(Folder());
    folder.AppendDir(wxString::FromUTF8("J\xc3\xbcrgen M\xc3\xbcller"));
    folder.AppendDir(wxString::FromUTF8("ca files \xd1\x81\xd0\xb5\xd1\x80\xd1\x82"));
    // The full flag makes missing parents too: Folder() itself does not exist yet, and two more
    // levels lie below it. TearDown removes the whole tree.
    ASSERT_TRUE(folder.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxFileName ca(folder.GetPath(), wxString::FromUTF8("\xc3\xbc ca.pem"));
    ASSERT_TRUE(wxCopyFile(wxString::FromUTF8(target.caFile), ca.GetFullPath()));
    // utf8_str gives UTF-8 whatever the locale; a conversion through the locale's encoding could
    // lose these letters.
    const std::string caPath(ca.GetFullPath().utf8_str());
    WriteFile("CaFile=" + caPath + "\r\n");
    const SAppSettings settings = LoadAppSettings(path);
    ASSERT_EQ(settings.caFile, caPath);

    CHFApi api;
    api.SetAppKey(target.appKey, target.secret);
    api.SetBaseUrl(target.baseUrl);
    api.SetCredentials(target.user, target.password);
    // The client gets the path from the settings, not target.caFile, so the login depends on the
    // copy in the folder outside ASCII.
    api.SetCaFile(settings.caFile);
    int32_t status = 0;
    EXPECT_EQ(api.Call("login", "{}", status, "POST"), "Logged in.") << caPath;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(api.LastFailure(), EHttpFailure::kNone);
}

TEST_F(SettingsTest, MissingKeyOrSecretIsExplainedWithoutTheSecret) {
    const struct {
        const char* key;
        const char* secret;
        bool mentionsKey;
        bool mentionsSecret;
    } cases[] = {
        {"", "", true, true},
        {kKey, "", false, true},
        {"", kSecret, true, false},
    };
    for (const auto& c : cases) {
        SAppSettings settings;
        settings.appKey = c.key;
        settings.signingSecret = c.secret;
        settings.apiUrl = DefaultApiUrl();
        settings.path = path;
        const wxString text = DescribeSettingsProblems(settings);
        EXPECT_FALSE(SettingsUsable(settings));
        EXPECT_EQ(SettingsProblemTitle(settings), "Settings missing");
        SCOPED_TRACE(text);
        ASSERT_FALSE(text.empty());
        // Comparing with the flag checks both directions: what is missing must be named, and what
        // is present must not be. With only a key set, the text speaks of the signing secret and
        // not of the application key.
        EXPECT_EQ(text.Contains("application key"), c.mentionsKey);
        EXPECT_EQ(text.Contains("GLOAMTEST_APP_KEY"), c.mentionsKey);
        EXPECT_EQ(text.Contains("AppKey="), c.mentionsKey);
        EXPECT_EQ(text.Contains("signing secret"), c.mentionsSecret);
        EXPECT_EQ(text.Contains("GLOAMTEST_SIGNING_SECRET"), c.mentionsSecret);
        EXPECT_EQ(text.Contains("SigningSecret="), c.mentionsSecret);
        EXPECT_TRUE(text.Contains(path));
        // This has weight in the last case, the one whose settings hold the secret.
        EXPECT_FALSE(text.Contains(kSecret));
    }
}

// A key or secret of the wrong shape is named with the file or the variable
// it came from, never with its value; the run cannot sign with it.
TEST_F(SettingsTest, MalformedKeyOrSecretIsNamedWithItsSource) {
    const std::string shortKey = "Short1";
    // Position 5 holds "8", so the result starts "Zz9Yy-Xx7" and still has 27 characters: it is
    // refused for the "-", not for its length.
    const std::string badSecret = std::string(kSecret).replace(5, 1, "-");
    // The rows cover both values from both sources, with a wrong length as well as a wrong
    // character. In each row the other value is well formed, so the message has one fault to name.
    const struct {
        const char* why;
        std::string file;
        const char* keyVariable;
        const char* secretVariable;
        const char* names;  // what the message names
    } cases[] = {
        {"key in the file", "AppKey=" + shortKey + "\nSigningSecret=" + kSecret + "\n", nullptr,
         nullptr, "the application key from AppKey in "},
        {"secret in the file", std::string("AppKey=") + kKey + "\nSigningSecret=" + badSecret,
         nullptr, nullptr, "the signing secret from SigningSecret in "},
        {"key in the variable", std::string("SigningSecret=") + kSecret, "Short1", nullptr,
         "the application key from GLOAMTEST_APP_KEY is not 27"},
        {"secret in the variable, one character too many", std::string("AppKey=") + kKey, nullptr,
         "Zz9Ej8Bu2Vm1Be9Xk3Pb1Of9Dc9D", "the signing secret from GLOAMTEST_SIGNING_SECRET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WriteFile(c.file);
        CScopedEnv key(kAppKeyVariable, c.keyVariable);
        CScopedEnv secret(kSigningSecretVariable, c.secretVariable);
        const SAppSettings settings = LoadAppSettings(path);
        EXPECT_FALSE(SettingsUsable(settings));
        const wxString text = DescribeSettingsProblems(settings);
        EXPECT_TRUE(text.Contains(c.names)) << text;
        // The path is expected even when the bad value came from a variable.
        EXPECT_EQ(text.Contains(path), true) << text;
        EXPECT_FALSE(text.Contains(badSecret)) << text;
        EXPECT_FALSE(text.Contains("Zz9Ej8Bu2Vm1Be9Xk3Pb1Of9Dc9D")) << text;
        EXPECT_EQ(SettingsProblemTitle(settings), "Settings not valid");
    }
    // 25 letters plus one two-byte letter make 27 bytes, so a check of the length alone would
    // accept this; the characters must be checked too.
    const std::string notAscii = std::string(kKey).substr(0, 25) + "\xc3\xa4";  // 27 bytes
    EXPECT_FALSE(IsWellFormedCredential(notAscii));
    EXPECT_TRUE(IsWellFormedCredential(kKey));
}

TEST_F(SettingsTest, AFolderAsTheSettingsPathIsNamed) {
    wxRemoveFile(path);
    ASSERT_TRUE(wxMkdir(path));
    CScopedEnv key(kAppKeyVariable, kKey);
    CScopedEnv secret(kSigningSecretVariable, kSecret);
    const SAppSettings settings = LoadAppSettings(path);
    // TearDown removes a file at this path but not a folder, so it is removed here, before the
    // checks.
    wxRmdir(path);
    EXPECT_TRUE(settings.pathIsFolder);
    EXPECT_TRUE(SettingsUsable(settings)) << "the variables still sign";
    const wxString text = DescribeSettingsProblems(settings);
    EXPECT_TRUE(text.Contains("The settings path " + path + " is a folder")) << text;
    // The folder alone leads to this title: key and secret are well formed and the settings count
    // as usable. A true SettingsUsable therefore does not mean that there is nothing to report.
    EXPECT_EQ(SettingsProblemTitle(settings), "Settings not valid");
    EXPECT_EQ(DescribeKeySource(settings), "GLOAMTEST_APP_KEY and GLOAMTEST_SIGNING_SECRET");
}

TEST_F(SettingsTest, ABaseUrlGetsItsFinalSlashAndSaysWhere) {
    // In each row the address has one source, the file or the variable, and the note must name
    // that one. The first row already has its slash and gives no note.
    const struct {
        const char* file;
        const char* variable;
        const char* url;
        const char* note;  // the log's line; empty: none
    } cases[] = {
        {"ApiUrl=http://h:1/api/\n", nullptr, "http://h:1/api/", ""},
        {"ApiUrl=http://h:1/api\n", nullptr, "http://h:1/api/",
         "The web API address from ApiUrl in PATH had no final \"/\"; using http://h:1/api/."},
        {"", "https://h/api", "https://h/api/",
         "The web API address from GLOAMTEST_API_URL had no final \"/\"; using https://h/api/."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        WriteFile(c.file);
        CScopedEnv url(kApiUrlVariable, c.variable);
        const SAppSettings settings = LoadAppSettings(path);
        EXPECT_EQ(settings.apiUrl, c.url);
        wxString note = c.note;
        // The temporary path is not known when the table is written, so PATH stands for it there.
        note.Replace("PATH", path);
        EXPECT_EQ(DescribeApiUrlCorrection(settings), note);
    }
}

TEST(SettingsPathTest, LivesInTheUsersConfigurationFolder) {
#ifdef _WIN32
    wxString appData;
    ASSERT_TRUE(wxGetEnv("APPDATA", &appData));
    wxFileName expected(appData + "\\gloamtest\\gloamtest.ini");
#else
    wxFileName expected(wxGetHomeDir() + "/.config/gloamtest/gloamtest.conf");
#endif
    EXPECT_EQ(SettingsFilePath(), expected.GetFullPath());
}

TEST(ResponseTextTest, DecodesUtf8AndByteOrderMarks) {
    // The UTF-16 bodies contain zero bytes, so their length of 6 is given: built from the literal
    // alone, the little-endian one would end after "O", at 3 bytes. The byte e9 starts a
    // multi-byte letter that never ends, and the whole body is then dropped, not just that byte.
    const struct {
        std::string body;
        wxString text;
    } cases[] = {
        {"", ""},
        {"OK", "OK"},
        {"Stored report 7.", "Stored report 7."},
        {"gr\xc3\xbc\xc3\x9f", wxString::FromUTF8("gr\xc3\xbc\xc3\x9f")},
        {"\xef\xbb\xbfOK", "OK"},                  // UTF-8 mark dropped
        {std::string("\xff\xfeO\0K\0", 6), "OK"},  // UTF-16 little endian
        {std::string("\xfe\xff\0O\0K", 6), "OK"},  // UTF-16 big endian
        {"caf\xe9", ""},                           // not UTF-8: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(DecodeResponseBody(c.body), c.text);
    }
}

}  // namespace
