// The server's building blocks, each checked against tables of cases.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "apiserver/reports/report_document.h"
#include "apiserver/server_options.h"
#include "apiserver/signin/basic_auth.h"
#include "apiserver/signin/password_hash.h"
#include "apiserver/signin/secure_random.h"
#include "apiserver/web/envelope.h"
#include "apiserver/web/utc_time.h"
#include "util/hmac_sha256.h"

namespace {

TEST(ApiServerForm, DecodesNamesAndValues) {
    // Form encoding as browsers and the client write it (HTML form rules):
    // "+" is a space, %hh a byte in either case of hex digit.
    struct Case {
        const char* text;
        const char* name;
        std::string value;
    };
    const Case cases[] = {
        {"data=a+b", "data", "a b"},
        {"data=a%20b", "data", "a b"},
        {"data=%7b%7D", "data", "{}"},
        {"data=%2b", "data", "+"},
        {"data=%00x", "data", std::string("\0x", 2)},
        {"data=%e9", "data", "\xe9"},
        {"data=", "data", ""},
        {"data", "data", ""},
        {"k%65y=1", "key", "1"},
        {"a=1&&data=2&", "data", "2"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> form;
        ASSERT_TRUE(ParseForm(c.text, form)) << c.text;
        ASSERT_EQ(form.count(c.name), 1u) << c.text;
        EXPECT_EQ(form[c.name], c.value) << c.text;
    }
}

TEST(ApiServerForm, RefusesAmbiguousText) {
    const char* bad[] = {
        "data=%",         // escape cut off
        "data=%4",        // one hex digit
        "data=%zz",       // not hex
        "data=1&data=2",  // the same field twice: which one was signed?
        "key=a&k%65y=b",  // the same field twice, once escaped
    };
    for (const char* text : bad) {
        std::map<std::string, std::string> form;
        EXPECT_FALSE(ParseForm(text, form)) << text;
    }
}

TEST(ApiServerEnvelope, ExtractsAllFourFields) {
    std::map<std::string, std::string> form = {
        {"key", "K"}, {"data", "D"}, {"timestamp", "7"}, {"hash", "H"}, {"extra", "x"}};
    CEnvelope envelope;
    ASSERT_TRUE(ExtractEnvelope(form, envelope));
    EXPECT_EQ(envelope.key, "K");
    EXPECT_EQ(envelope.data, "D");
    EXPECT_EQ(envelope.timestamp, "7");
    EXPECT_EQ(envelope.hash, "H");
    for (const char* missing : {"key", "data", "timestamp", "hash"}) {
        std::map<std::string, std::string> partial = form;
        partial.erase(missing);
        EXPECT_FALSE(ExtractEnvelope(partial, envelope)) << missing;
    }
}

TEST(ApiServerEnvelope, SignedTextMatchesTheClientsLayout) {
    CEnvelope envelope;
    envelope.key = "KEY";
    envelope.data = "{}";
    envelope.timestamp = "1700000000";
    EXPECT_EQ(SignedText("login", envelope), "login?key=KEY&data={}&timestamp=1700000000");
}

TEST(ApiServerEnvelope, OpenSslHmacAgreesWithTheSupportLibrary) {
    // The server signs with OpenSSL, the client with util/: both must agree.
    const std::string messages[] = {"", "login?key=K&data={}&timestamp=1", std::string(300, 'x')};
    for (const std::string& message : messages) {
        EXPECT_EQ(HmacSha256Hex(message, "secret"), HmacSha256(message, "secret"));
    }
}

TEST(ApiServerEnvelope, ChecksWindowAndSignature) {
    const std::string secret = "S3cr3tS3cr3tS3cr3tS3cr3tS3c";
    const int64_t now = 1700000000;
    const int64_t window = 300;
    struct Case {
        const char* why;
        std::string timestamp;
        bool tamper;  // sign other data than is sent
        EEnvelopeCheck expected;
    };
    const Case cases[] = {
        {"on time", "1700000000", false, EEnvelopeCheck::kAccepted},
        {"window edge, behind", "1699999700", false, EEnvelopeCheck::kAccepted},
        {"window edge, ahead", "1700000300", false, EEnvelopeCheck::kAccepted},
        {"stale by one second", "1699999699", false, EEnvelopeCheck::kStaleTimestamp},
        {"future by one second", "1700000301", false, EEnvelopeCheck::kStaleTimestamp},
        {"not a number", "17e8", false, EEnvelopeCheck::kBadTimestamp},
        {"empty", "", false, EEnvelopeCheck::kBadTimestamp},
        {"tampered data", "1700000000", true, EEnvelopeCheck::kBadSignature},
    };
    for (const Case& c : cases) {
        CEnvelope envelope;
        envelope.key = "K";
        envelope.data = c.tamper ? "{\"x\":1}" : "{}";
        envelope.timestamp = c.timestamp;
        CEnvelope signedOne = envelope;
        signedOne.data = "{}";
        envelope.hash = HmacSha256(SignedText("login", signedOne), secret);
        EXPECT_EQ(CheckEnvelope("login", envelope, secret, now, window), c.expected) << c.why;
    }
    CEnvelope envelope;
    envelope.key = "K";
    envelope.data = "{}";
    envelope.timestamp = "1700000000";
    envelope.hash = HmacSha256(SignedText("login", envelope), secret);
    EXPECT_EQ(CheckEnvelope("glStats", envelope, secret, now, window),
              EEnvelopeCheck::kBadSignature)
        << "a signature covers the method name";
    EXPECT_EQ(CheckEnvelope("login", envelope, secret + "x", now, window),
              EEnvelopeCheck::kBadSignature)
        << "another secret";
}

TEST(ApiServerEnvelope, ParsesTimestamps) {
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"-37", true, -37},
        {"4102444800", true, 4102444800LL},  // 2100-01-01, past 32 bits
        {"999999999999999999", true, 999999999999999999LL},
        {"9999999999999999999", false, 0},  // 19 digits could overflow
        {"", false, 0},
        {"-", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"12a", false, 0},
    };
    for (const Case& c : cases) {
        int64_t value = 0;
        EXPECT_EQ(ParseTimestamp(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(ApiServerBasicAuth, ParsesCredentials) {
    // Values from RFC 7617 section 2 ("Aladdin:open sesame") and base64 of
    // chosen texts (RFC 4648 alphabet).
    struct Case {
        const char* header;
        bool ok;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", true, "Aladdin", "open sesame"},
        {"basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", true, "Aladdin", "open sesame"},
        {"Basic dTphOmI=", true, "u", "a:b"},  // "u:a:b": the password keeps its colon
        {"Basic dTo=", true, "u", ""},         // "u:"
        {"Basic Og==", true, "", ""},          // ":"
        {"Basic dXNlcg==", false, "", ""},     // "user": no colon
        {"Bearer QWxhZGRpbjpvcGVuIHNlc2FtZQ==", false, "", ""},
        {"Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ", false, "", ""},  // length not a multiple of 4
        {"Basic QWxh!GRpbjpvcGVuIHNlc2FtZQ==", false, "", ""},
        {"Basic Q=xhZGRp", false, "", ""},  // padding in the middle
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string user;
        std::string password;
        EXPECT_EQ(ParseBasicAuthorization(c.header, user, password), c.ok) << c.header;
        if (c.ok) {
            EXPECT_EQ(user, c.user) << c.header;
            EXPECT_EQ(password, c.password) << c.header;
        }
    }
}

TEST(ApiServerSecrets, KeysAreFreshLettersAndDigits) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string key;
        ASSERT_TRUE(SecureRandomAlnum(27, key));
        ASSERT_EQ(key.size(), 27u);
        for (char c : key) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;
        }
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST(ApiServerSecrets, PasswordHashesAreSaltedAndVerified) {
    CPasswordHash first;
    CPasswordHash second;
    ASSERT_TRUE(HashPassword("hunter2", kMinPasswordIterations, first));
    ASSERT_TRUE(HashPassword("hunter2", kMinPasswordIterations, second));
    EXPECT_EQ(first.salt.size(), kPasswordSaltSize);
    EXPECT_EQ(first.hash.size(), kPasswordHashSize);
    EXPECT_EQ(first.iterations, kMinPasswordIterations);
    EXPECT_NE(first.salt, second.salt);
    EXPECT_NE(first.hash, second.hash);
    EXPECT_EQ(first.hash.find("hunter2"), std::string::npos);
    EXPECT_TRUE(VerifyPassword("hunter2", first));
    EXPECT_TRUE(VerifyPassword("hunter2", second));
    EXPECT_FALSE(VerifyPassword("hunter3", first));
    EXPECT_FALSE(VerifyPassword("", first));
    CPasswordHash broken = first;
    broken.iterations = 0;
    EXPECT_FALSE(VerifyPassword("hunter2", broken));
}

// The check uses the count stored with the hash: the same password under
// another count is another hash.
TEST(ApiServerSecrets, VerificationUsesTheStoredCount) {
    CPasswordHash hash;
    ASSERT_TRUE(HashPassword("hunter2", kMinPasswordIterations * 2, hash));
    EXPECT_EQ(hash.iterations, kMinPasswordIterations * 2);
    EXPECT_TRUE(VerifyPassword("hunter2", hash));
    CPasswordHash miscounted = hash;
    miscounted.iterations = kMinPasswordIterations;
    EXPECT_FALSE(VerifyPassword("hunter2", miscounted));
}

TEST(ApiServerSecrets, HashCountsOutsideTheBoundsAreRefused) {
    const int counts[] = {0, -1, kMinPasswordIterations - 1, kMaxPasswordIterations + 1};
    for (int count : counts) {
        CPasswordHash hash;
        EXPECT_FALSE(HashPassword("hunter2", count, hash)) << count;
    }
    // The production default is the one real accounts get.
    EXPECT_GE(kPasswordIterations, 600000);
    EXPECT_EQ(CServerOptions().hashIterations, kPasswordIterations);
}

// A report whose renderer member is written as `renderer` (JSON text).
std::string WithRenderer(const std::string& renderer) {
    return "{\"glVersion\":\"4.5\",\"glRenderer\":\"" + renderer +
           "\",\"glVendor\":\"Mesa\",\"glPlatform\":\"GLX\",\"glExtensions\":\"GL_a GL_b\","
           "\"glPlatformExtensions\":\"\",\"hostName\":\"h\"}";
}

TEST(ApiServerReportDocument, DecodesEachStringEscape) {
    // Escapes of RFC 8259 section 7; UTF-8 forms from RFC 3629.
    struct Case {
        std::string written;
        std::string decoded;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"q\\\"b\\\\s\\/", "q\"b\\s/"},
        {"\\b\\f\\n\\r\\t", "\b\f\n\r\t"},
        {"\\u0041\\u00e9\\u20AC", "A\xc3\xa9\xe2\x82\xac"},
        {"\\ud83d\\ude00", "\xf0\x9f\x98\x80"},  // U+1F600 from a surrogate pair
        {"\\u0000", std::string("\0", 1)},
        {"caf\xe9 \x7f", "caf\xe9 \x7f"},  // the system's code page, as sent
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> members;
        ASSERT_TRUE(ParseReportDocument(WithRenderer(c.written), members)) << c.written;
        EXPECT_EQ(members["glRenderer"], c.decoded) << c.written;
        EXPECT_EQ(members["glExtensions"], "GL_a GL_b");
        EXPECT_EQ(members.size(), 7u);
    }
}

TEST(ApiServerReportDocument, RefusesAnythingElse) {
    const std::string bad[] = {
        WithRenderer("\\u12"),                          // short \u escape
        WithRenderer("\\u12g4"),                        // not hex
        WithRenderer("\\udc00"),                        // low surrogate first
        WithRenderer("\\ud800\\u0041"),                 // high surrogate without its low half
        WithRenderer("\\x41"),                          // not a JSON escape
        WithRenderer("tab\there"),                      // control bytes must be escaped
        WithRenderer("a\"b"),                           // a quote ends the string early
        "{\"glVersion\":\"4.5\" \"glRenderer\":\"\"}",  // no comma
        WithRenderer("x") + ",",
        "{" + WithRenderer("x").substr(1, WithRenderer("x").size() - 2) + ",}",  // trailing comma
        "{\"glVersion\":null}",
        "null",
        "\"text\"",
    };
    for (const std::string& text : bad) {
        std::map<std::string, std::string> members;
        EXPECT_FALSE(ParseReportDocument(text, members)) << text;
    }
    std::map<std::string, std::string> members;
    EXPECT_TRUE(ParseReportDocument(" \r\n\t" + WithRenderer("x") + " \n", members))
        << "white space around the object and between tokens is allowed";
}

TEST(ApiServerUtcTime, WritesSecondsAsUtc) {
    EXPECT_EQ(UtcTime(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(UtcTime(1700000000), "2023-11-14T22:13:20Z");
}

TEST(ApiServerOptions, ReadsEachCommandsOptions) {
    const char* serve[] = {"serve",     "--db",     "a.db", "--port",         "0",  "--host",
                           "127.0.0.1", "--window", "60",   "--clock-offset", "-90"};
    CServerOptions options;
    std::string error;
    ASSERT_TRUE(ParseServerOptions(11, serve, options, error)) << error;
    EXPECT_EQ(options.command, "serve");
    EXPECT_EQ(options.database, "a.db");
    EXPECT_EQ(options.port, 0);
    EXPECT_EQ(options.windowSeconds, 60);
    EXPECT_EQ(options.clockOffset, -90);

    const char* tls[] = {"serve", "--db", "a.db", "--tls-key", "k.pem", "--tls-cert", "c.pem"};
    ASSERT_TRUE(ParseServerOptions(7, tls, options, error)) << error;
    EXPECT_EQ(options.tlsCertificate, "c.pem");
    EXPECT_EQ(options.tlsKey, "k.pem");

    const char* defaults[] = {"serve", "--db", "a.db"};
    ASSERT_TRUE(ParseServerOptions(3, defaults, options, error)) << error;
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 8080);
    EXPECT_EQ(options.windowSeconds, 300);
    EXPECT_EQ(options.clockOffset, 0);
    EXPECT_EQ(options.tlsCertificate, "");
    EXPECT_EQ(options.tlsKey, "");
    EXPECT_EQ(options.hashIterations, kPasswordIterations);

    // The count of new hashes, for the commands that make or spend one.
    const std::vector<const char*> counted[] = {
        {"add-account", "--db", "a.db", "--user", "u", "--hash-iterations", "1000"},
        {"set-admin-password", "--db", "a.db", "--hash-iterations", "1000"},
        {"serve", "--db", "a.db", "--hash-iterations", "1000"},
    };
    for (const std::vector<const char*>& args : counted) {
        ASSERT_TRUE(ParseServerOptions(static_cast<int>(args.size()), args.data(), options, error))
            << args[0] << ": " << error;
        EXPECT_EQ(options.hashIterations, 1000) << args[0];
    }
}

TEST(ApiServerOptions, RefusesBadCommandLines) {
    struct Case {
        std::vector<const char*> args;
        const char* inError;  // a word the message must name
    };
    const Case cases[] = {
        {{"serve"}, "--db"},
        {{"start", "--db", "a"}, "unknown command"},
        {{"serve", "--db", "a", "--port"}, "needs a value"},
        {{"serve", "--db", "a", "--port", "80x"}, "--port"},
        {{"serve", "--db", "a", "--port", "65536"}, "--port"},
        {{"serve", "--db", "a", "--port", "-1"}, "--port"},
        {{"serve", "--db", "a", "--window", "soon"}, "--window"},
        {{"serve", "--db", "a", "--clock-offset", "99999999"}, "--clock-offset"},
        {{"serve", "--db", "a", "--verbose", "1"}, "unknown option"},
        {{"init", "--db", "a", "--port", "1"}, "does not take"},
        // A certificate without its key, or the other way round, cannot serve.
        {{"serve", "--db", "a", "--tls-cert", "c.pem"}, "go together"},
        {{"serve", "--db", "a", "--tls-key", "k.pem"}, "go together"},
        {{"serve", "--db", "a", "--tls-cert", "", "--tls-key", "k.pem"}, "--tls-cert"},
        {{"init", "--db", "a", "--tls-cert", "c.pem"}, "does not take"},
        {{"add-account", "--db", "a"}, "--user"},
        {{"add-account", "--db", "a", "--password", "x"}, "unknown option"},
        {{"add-account", "--db", "a", "--user", "u", "--hash-iterations", "999"}, "1000"},
        {{"serve", "--db", "a", "--hash-iterations", "10000001"}, "--hash-iterations"},
        {{"set-admin-password", "--db", "a", "--hash-iterations", "many"}, "--hash-iterations"},
        {{"add-app", "--db", "a", "--hash-iterations", "1000"}, "does not take"},
        {{}, "no command"},
    };
    for (const Case& c : cases) {
        CServerOptions options;
        std::string error;
        EXPECT_FALSE(
            ParseServerOptions(static_cast<int>(c.args.size()), c.args.data(), options, error));
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
}

}  // namespace
