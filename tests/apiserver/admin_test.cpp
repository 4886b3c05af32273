// The server's administration commands and its start-up errors, run as the
// real binary in a temporary folder.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <fstream>

#include "apiserver/signin/password_hash.h"
#include "apiserver/store/api_database.h"
#include "tests/apiserver/api_request.h"
#include "tests/apiserver/raw_http.h"
#include "tests/support/reference_server.h"
#include "tests/support/slow_build.h"

namespace {

// Bounds each run of the binary in Run, so a serve command that starts when it should have failed
// cannot hold the test for good.
constexpr int kTimeoutMs = ScaledMs(30000);

// GoogleTest builds a new fixture object for every test, so each one has its own server, folder
// and database. The commands run on the database file the live server has open, and several tests
// then check over HTTP that the server sees what a command wrote.
class ApiServerAdmin : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // server that did not come up.
    void SetUp() override { ASSERT_TRUE(server.Ready()) << server.Error(); }

    // Runs the binary with exactly `args`.
    CProcessResult Run(std::vector<std::string> args, const std::string& input = "") {
        // The binary's path goes first, as the program to start. args is a by-value copy, so the
        // caller's list, which some tests still read for their messages, stays unchanged. An empty
        // list runs the binary with no arguments at all.
        args.insert(args.begin(), CReferenceServer::BinaryPath());
        CProcessResult result;
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions only compile in functions
        // that return void. On failure the result is still returned and the caller's own checks
        // run on it.
        EXPECT_TRUE(RunProcess(args, input, result, kTimeoutMs));
        return result;
    }
    std::string Path(const std::string& name) const { return server.Folder() + "/" + name; }

    CReferenceServer server;
};

// Accepts exactly 27 ASCII letters or digits, the form expected of both the key and the secret.
// The tests cut 27 characters out of the output, so a shorter credential pulls in a line break or
// the next label and fails here.
bool IsCredential(const std::string& text) {
    if (text.size() != 27) {
        return false;
    }
    for (char c : text) {
        // The cast matters: isalnum is undefined for negative values, which a plain char can hold
        // for bytes above 127.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

TEST_F(ApiServerAdmin, AddAppPrintsAFreshKeyAndSecret) {
    CProcessResult first = Run({"add-app", "--db", server.DatabasePath(), "--name", "one"});
    CProcessResult second = Run({"add-app", "--db", server.DatabasePath(), "--name", "two"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // The offsets are the lengths of the labels, 5 for "key: " and 8 for "secret: ", so each cut
    // starts at the first character of the value. The exit codes are asserted first, since after a
    // failed command there may be no label to find.
    std::string key = first.out.substr(first.out.find("key: ") + 5, 27);
    std::string secret = first.out.substr(first.out.find("secret: ") + 8, 27);
    EXPECT_TRUE(IsCredential(key)) << first.out;
    EXPECT_TRUE(IsCredential(secret)) << first.out;
    EXPECT_NE(key, secret);
    // The second application's output must repeat neither value of the first, which rules out
    // fixed credentials. The line after next does the same for the key the fixture's server was
    // set up with.
    EXPECT_EQ(second.out.find(key), std::string::npos);
    EXPECT_EQ(second.out.find(secret), std::string::npos);
    EXPECT_EQ(first.out.find(server.AppKey()), std::string::npos);

    // The new application signs calls of its own.
    CSignedCall call;
    // Only the key and secret are set; the remaining fields keep their defaults, which suit a
    // login call. The 200 below also shows that the running server accepts an application added
    // after it started.
    call.key = key;
    call.secret = secret;
    CRawResponse answer = RawExchange(
        server.Port(),
        RawRequest("POST", "/api/login", call.Form(), BasicAuth(server.User(), server.Password())));
    EXPECT_EQ(answer.status, 200) << answer.body;
}

TEST_F(ApiServerAdmin, AddAccountTakesThePasswordFromStandardInput) {
    // The password is piped in with a Windows line ending, and the sign-in below uses it without
    // one. The space inside it has to survive.
    CProcessResult added = Run({"add-account", "--db", server.DatabasePath(), "--user", "dave",
                                "--hash-iterations", std::to_string(kTestHashIterations)},
                               "s3cret pass\r\n");
    ASSERT_EQ(added.exitCode, 0) << added.err;
    CSignedCall call;
    call.key = server.AppKey();
    call.secret = server.Secret();
    CRawResponse answer = RawExchange(server.Port(), RawRequest("POST", "/api/login", call.Form(),
                                                                BasicAuth("dave", "s3cret pass")));
    EXPECT_EQ(answer.status, 200) << "the line ending is not part of the password";

    // Empty input is refused with exit code 1, the code for a command that was understood but
    // failed; malformed command lines give 2.
    CProcessResult empty = Run({"add-account", "--db", server.DatabasePath(), "--user", "erin",
                                "--hash-iterations", std::to_string(kTestHashIterations)},
                               "");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.err.find("password"), std::string::npos) << empty.err;

    // dave exists from the first call, so this must fail even though the password differs:
    // add-account does not replace a password.
    CProcessResult again = Run({"add-account", "--db", server.DatabasePath(), "--user", "dave",
                                "--hash-iterations", std::to_string(kTestHashIterations)},
                               "other\n");
    EXPECT_EQ(again.exitCode, 1) << "a user name is taken only once";
}

// Each hash keeps the count it was made with, and a sign-in checks it with
// that count, whatever count the running server gives new hashes.
TEST_F(ApiServerAdmin, EachHashKeepsTheCountItWasMadeWith) {
    struct Case {
        const char* user;
        std::vector<std::string> countOption;  // empty: the command's default
        int stored;
    };
    // Covers the smallest count, one passed explicitly and the default used when the option is
    // left out. Each user's password is the user name followed by " pass", which the sign-in below
    // rebuilds.
    const Case cases[] = {
        {"least",
         {"--hash-iterations", std::to_string(kMinPasswordIterations)},
         kMinPasswordIterations},
        {"other",
         {"--hash-iterations", std::to_string(kTestHashIterations * 3)},
         kTestHashIterations * 3},
        {"default", {}, kPasswordIterations},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"add-account", "--db", server.DatabasePath(), "--user",
                                         c.user};
        args.insert(args.end(), c.countOption.begin(), c.countOption.end());
        CProcessResult added = Run(args, std::string(c.user) + " pass\n");
        ASSERT_EQ(added.exitCode, 0) << c.user << ": " << added.err;
    }
    CProcessResult admin =
        Run({"set-admin-password", "--db", server.DatabasePath(), "--hash-iterations", "4321"},
            "studio pass\n");
    ASSERT_EQ(admin.exitCode, 0) << admin.err;

    // Opens the same file directly from the test process to read the stored count, which a
    // successful sign-in alone would not reveal.
    CApiDatabase db;
    ASSERT_TRUE(db.Open(server.DatabasePath())) << db.LastError();
    for (const Case& c : cases) {
        int64_t id = 0;
        CPasswordHash stored;
        ASSERT_TRUE(db.FindAccount(c.user, id, stored)) << c.user;
        EXPECT_EQ(stored.iterations, c.stored) << c.user;

        CSignedCall call;
        call.key = server.AppKey();
        call.secret = server.Secret();
        CRawResponse answer = RawExchange(
            server.Port(), RawRequest("POST", "/api/login", call.Form(),
                                      BasicAuth(c.user, std::string(c.user) + " pass")));
        EXPECT_EQ(answer.status, 200) << c.user << ": " << answer.body;
    }
    // The administrator's password is kept apart from the accounts and read by its own call, so
    // its count is checked separately.
    CPasswordHash studio;
    ASSERT_TRUE(db.FindAdminPassword(studio));
    EXPECT_EQ(studio.iterations, 4321);
}

TEST_F(ApiServerAdmin, ListReportsShowsStoredDocuments) {
    // Control bytes reach the store in names given on the command line and
    // as DEL in a document; a document may end in a line break.
    CProcessResult added =
        Run({"add-app", "--db", server.DatabasePath(), "--name", "red\x1b[31mapp"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    CSignedCall call;
    call.method = "glStats";
    call.key = added.out.substr(added.out.find("key: ") + 5, 27);
    call.secret = added.out.substr(added.out.find("secret: ") + 8, 27);
    // The line break is appended before signing, so it belongs to the stored document and must
    // come back in the listing.
    call.data = ReportDocument("del\x7f here") + "\r\n";
    CRawResponse answer =
        RawExchange(server.Port(), RawRequest("POST", "/api/glStats", call.Form(),
                                              BasicAuth(server.User(), server.Password())));
    ASSERT_EQ(answer.status, 200) << answer.body;

    CProcessResult listed = Run({"list-reports", "--db", server.DatabasePath()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // Control bytes from the network are shown escaped, never raw.
    EXPECT_NE(listed.out.find("user=tester app=red\\x1b[31mapp verdict=\"120%\" rows=PPPPPP\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("\"glRenderer\":\"del\\x7f here\""), std::string::npos) << listed.out;
    // The document's own CR and LF appear as the text \x0d\x0a, and the real line break after them
    // is the listing's. A document therefore cannot start a new line in the output.
    EXPECT_NE(listed.out.find("\"hostName\":\"host\"}\\x0d\\x0a\n"), std::string::npos)
        << listed.out;
    // Searches the whole output for the raw bytes, which catches a place that prints them
    // unescaped beside an escaped copy.
    EXPECT_EQ(listed.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(listed.out.find('\x7f'), std::string::npos);
    EXPECT_NE(listed.out.find("1 report(s)"), std::string::npos);
}

TEST_F(ApiServerAdmin, UnusableDatabaseFilesAreNamed) {
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before any command reads it.
    std::ofstream(Path("garbage.db")) << "this is not a database, just text\n";
    {
        // Makes a valid SQLite file with a table that is not the server's, to tell a foreign
        // database from a file that is no database at all. It is closed before the commands run.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path("foreign.db").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    struct Case {
        std::vector<std::string> args;
        const char* inError;
    };
    // A missing file must be reported by name. The last path uses garbage.db, a regular file, as
    // if it were a folder, so opening fails whatever the user's permissions. Port 0 lets the
    // system choose a port, so a port conflict cannot be the cause of a failure.
    const Case cases[] = {
        {{"serve", "--db", Path("missing.db"), "--port", "0"}, "missing.db"},
        {{"add-app", "--db", Path("missing.db")}, "missing.db"},
        {{"serve", "--db", Path("garbage.db"), "--port", "0"}, "not a database"},
        {{"list-reports", "--db", Path("foreign.db")}, "not a database of this server"},
        {{"init", "--db", Path("foreign.db")}, "another database"},
        {{"init", "--db", Path("garbage.db/x.db")}, "cannot open"},
    };
    for (const Case& c : cases) {
        CProcessResult result = Run(c.args);
        // Every case has the command at index 0 and the database path at index 2, which this
        // message relies on; keep that order when adding cases.
        EXPECT_EQ(result.exitCode, 1) << c.args[0] << " " << c.args[2];
        EXPECT_NE(result.err.find(c.inError), std::string::npos) << result.err;
    }
    // Creating twice keeps the first database and its content.
    CProcessResult again = Run({"init", "--db", server.DatabasePath()});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // Adding an account after the second init shows that the database is still usable.
    EXPECT_TRUE(server.AddAccount("frank", "pw"));
}

TEST_F(ApiServerAdmin, NewDatabaseAndItsFoldersAreOwnerOnly) {
    // The file holds the signing secrets. Under the usual umask a new file
    // would be readable by everyone.
    mode_t saved = umask(022);
    // The child inherits the umask set above, under which an ordinary new file would get 0644 and
    // a folder 0755. Neither folder exists yet, so init has to create both.
    CProcessResult created = Run({"init", "--db", Path("new/deeper/api.db")});
    // Restored before the first assertion, because the umask belongs to the whole process and an
    // early return would leave it changed for later tests.
    umask(saved);
    ASSERT_EQ(created.exitCode, 0) << created.err;
    struct Case {
        std::string path;
        mode_t mode;
    };
    const Case cases[] = {
        {Path("new"), 0700},
        {Path("new/deeper"), 0700},
        {Path("new/deeper/api.db"), 0600},
    };
    for (const Case& c : cases) {
        struct stat info {};
        ASSERT_EQ(stat(c.path.c_str(), &info), 0) << c.path;
        // The mask drops the file type bits of st_mode and keeps the permissions.
        EXPECT_EQ(info.st_mode & 0777, c.mode) << c.path;
    }
    // The journal files SQLite makes beside it take the file's mode.
    CProcessResult app = Run({"add-app", "--db", Path("new/deeper/api.db")});
    ASSERT_EQ(app.exitCode, 0) << app.err;
    for (const char* suffix : {"-wal", "-shm"}) {
        struct stat info {};
        std::string path = Path("new/deeper/api.db") + suffix;
        // SQLite normally removes these files when the last connection closes, so their absence is
        // no failure; the mode is checked only where one remains.
        if (stat(path.c_str(), &info) == 0) {
            EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
        }
    }
}

TEST_F(ApiServerAdmin, BadCommandLinesExitWithUsage) {
    // In order: no command, no database, a port that is not a number, a password given as an
    // option although it is read from standard input, and a certificate without its key. All are
    // expected to end with exit code 2 and the usage text.
    const std::vector<std::string> cases[] = {
        {},
        {"serve"},
        {"serve", "--db", server.DatabasePath(), "--port", "http"},
        {"add-account", "--db", server.DatabasePath(), "--user", "x", "--password", "pw"},
        {"serve", "--db", server.DatabasePath(), "--tls-cert",
         CTestCertificates::Shared().CertificateFile(ETestCertificate::kGood)},
    };
    for (const auto& args : cases) {
        CProcessResult result = Run(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("usage:"), std::string::npos) << result.err;
    }
}

// Writes the private key of `from` into `to`, encrypted with a passphrase.
bool WriteEncryptedKey(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "r");
    // key stays null when the file cannot be opened or holds no readable private key; the write
    // below is then skipped and the function returns false.
    EVP_PKEY* key = in ? PEM_read_PrivateKey(in, nullptr, nullptr, nullptr) : nullptr;
    if (in) {
        std::fclose(in);
    }
    std::FILE* out = std::fopen(to.c_str(), "w");
    static const char kPassphrase[] = "passphrase";
    // The checks run left to right, so PEM_write_PrivateKey never sees a null key or file. The
    // length is sizeof minus 1 to leave the terminating zero out of the passphrase.
    bool written = key && out &&
                   PEM_write_PrivateKey(out, key, EVP_aes_256_cbc(),
                                        reinterpret_cast<const unsigned char*>(kPassphrase),
                                        sizeof(kPassphrase) - 1, nullptr, nullptr) == 1;
    if (out) {
        std::fclose(out);
    }
    // EVP_PKEY_free accepts null, so the failure path needs no check of its own.
    EVP_PKEY_free(key);
    return written;
}

TEST_F(ApiServerAdmin, UnusableTlsFilesAreNamed) {
    const CTestCertificates& files = CTestCertificates::Shared();
    const std::string cert = files.CertificateFile(ETestCertificate::kGood);
    const std::string key = files.KeyFile(ETestCertificate::kGood);
    const std::string encrypted = Path("encrypted-key.pem");
    ASSERT_TRUE(WriteEncryptedKey(key, encrypted));
    struct Case {
        std::string cert;
        std::string key;
        std::string inError;
    };
    // Each file is missing in turn, then each is given in the other's place, then the key needs a
    // passphrase, and last both files are readable but the key belongs to another certificate. The
    // expected text names the file at fault, so a message blaming the wrong one fails.
    const Case cases[] = {
        {Path("missing.pem"), key, "cannot read " + Path("missing.pem")},
        {cert, Path("missing.pem"), "cannot read " + Path("missing.pem")},
        {key, key, key + " holds no PEM certificate"},
        {cert, cert, cert + " holds no PEM private key"},
        {cert, encrypted, encrypted + " holds no PEM private key that can be read without"},
        {cert, files.KeyFile(ETestCertificate::kIp),
         "the key in " + files.KeyFile(ETestCertificate::kIp) + " is not the key of"},
    };
    for (const Case& c : cases) {
        CProcessResult result = Run({"serve", "--db", server.DatabasePath(), "--port", "0",
                                     "--tls-cert", c.cert, "--tls-key", c.key});
        EXPECT_EQ(result.exitCode, 1) << c.inError;
        EXPECT_NE(result.err.find("cannot serve HTTPS: "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.inError), std::string::npos) << result.err;
        // The server must stop before it announces a port, and not fall back to serving without
        // HTTPS.
        EXPECT_EQ(result.out.find("listening"), std::string::npos) << result.out;
        // No part of a key is ever shown.
        EXPECT_EQ(result.err.find("PRIVATE KEY"), std::string::npos) << result.err;
    }
}

TEST_F(ApiServerAdmin, BusyPortIsReported) {
    // The fixture's server already holds this port, so the second process cannot bind it and has
    // to exit with an error.
    CProcessResult result =
        Run({"serve", "--db", server.DatabasePath(), "--port", std::to_string(server.Port())});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot listen"), std::string::npos) << result.err;
}

}  // namespace
