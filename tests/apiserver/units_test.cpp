// The server's building blocks, each checked against tables of cases.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "apiserver/server_options.h"
#include "apiserver/signin/basic_auth.h"
#include "apiserver/signin/password_hash.h"
#include "apiserver/signin/secure_random.h"
#include "apiserver/web/envelope.h"
#include "apiserver/web/utc_time.h"
#include "util/hmac_sha256.h"

namespace {

// Runs the server's small parts through tables of inputs and expected answers, with no database or
// network: the signed request envelope and its timestamp, Basic credentials, random keys and
// password hashes, UTC text and the command line. The tables favour the values on both sides of a
// limit. In the command-line tests one options object is parsed into several times, so they also
// show that an earlier call leaves nothing behind.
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
    // The signed text written out by hand: the method, then the raw fields.
    auto sign = [&secret](const std::string& method, const std::string& timestamp) {
        return HmacSha256(method + "?key=K&data={}&timestamp=" + timestamp, secret);
    };
    // The signature is made for "{}" and the row's own timestamp, so the rows with a bad or stale
    // time are correctly signed and can be refused for the time alone. With a window of 300,
    // 1699999700 is still accepted and 1699999699 is not; the same holds 300 seconds ahead.
    for (const Case& c : cases) {
        SEnvelope envelope;
        envelope.key = "K";
        // Changes the data after the text to be signed was fixed, so the signature no longer fits
        // what is sent.
        envelope.data = c.tamper ? "{\"x\":1}" : "{}";
        envelope.timestamp = c.timestamp;
        envelope.hash = sign("login", c.timestamp);
        EXPECT_EQ(CheckEnvelope("login", envelope, secret, now, window), c.expected) << c.why;
    }
    SEnvelope envelope;
    envelope.key = "K";
    envelope.data = "{}";
    envelope.timestamp = "1700000000";
    envelope.hash = sign("login", envelope.timestamp);
    // All the fields are as signed; just the method differs. Without the method in the signed
    // text, a request signed for one call could be sent to another.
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
    // Eighteen digits are the most that are taken, as any 18-digit number fits into 64 bits. The
    // largest int64_t has 19 digits, so some 19-digit numbers would not fit, and the length alone
    // decides.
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
        // The value is compared on success alone; the table gives 0 for refused texts just to fill
        // the field.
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
    // The scheme's name is matched without regard to case, and the decoded text is split at its
    // first colon. Both parts may be empty, but the colon has to be there.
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
        // After a refusal the test says nothing about what the two strings hold.
        if (c.ok) {
            EXPECT_EQ(user, c.user) << c.header;
            EXPECT_EQ(password, c.password) << c.header;
        }
    }
}

TEST(ApiServerSecrets, KeysAreFreshLettersAndDigits) {
    std::set<std::string> seen;
    // With 62 possible characters in 27 places, a repeat among twenty keys would point to a broken
    // source and not to chance.
    for (int i = 0; i < 20; ++i) {
        std::string key;
        ASSERT_TRUE(SecureRandomAlnum(27, key));
        ASSERT_EQ(key.size(), 27u);
        for (char c : key) {
            // The cast matters because passing a negative char to isalnum is undefined.
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;
        }
        seen.insert(key);
    }
    // A set drops duplicates, so its size reaches 20 only if all the keys differ.
    EXPECT_EQ(seen.size(), 20u);
}

TEST(ApiServerSecrets, PasswordHashesAreSaltedAndVerified) {
    CPasswordHash first;
    CPasswordHash second;
    // The same password is hashed twice at the lowest permitted count, which keeps the test quick.
    // A fresh salt each time must make both the salts and the hashes differ, while each record
    // still verifies.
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
    // A count of zero, as a damaged record might hold, has to fail the check even with the right
    // password.
    broken.iterations = 0;
    EXPECT_FALSE(VerifyPassword("hunter2", broken));
}

// The check uses the count stored with the hash: the same password under
// another count is another hash.
TEST(ApiServerSecrets, VerificationUsesTheStoredCount) {
    CPasswordHash hash;
    // Twice the minimum, so that the lower count used further down is itself a permitted one and
    // the refusal comes from the hash not matching.
    ASSERT_TRUE(HashPassword("hunter2", kMinPasswordIterations * 2, hash));
    EXPECT_EQ(hash.iterations, kMinPasswordIterations * 2);
    EXPECT_TRUE(VerifyPassword("hunter2", hash));
    CPasswordHash miscounted = hash;
    miscounted.iterations = kMinPasswordIterations;
    EXPECT_FALSE(VerifyPassword("hunter2", miscounted));
}

TEST(ApiServerSecrets, HashCountsOutsideTheBoundsAreRefused) {
    // The values just outside both bounds, and zero and a negative count besides.
    const int counts[] = {0, -1, kMinPasswordIterations - 1, kMaxPasswordIterations + 1};
    for (int count : counts) {
        CPasswordHash hash;
        EXPECT_FALSE(HashPassword("hunter2", count, hash)) << count;
    }
    // The production default is the one real accounts get.
    EXPECT_GE(kPasswordIterations, 600000);
    // Ties the option's default to the constant checked above, so that lowering one without the
    // other is noticed.
    EXPECT_EQ(CServerOptions().hashIterations, kPasswordIterations);
}

TEST(ApiServerUtcTime, WritesSecondsAsUtc) {
    EXPECT_EQ(UtcTime(0), "1970-01-01T00:00:00Z");
    // 1700000000 is 19675 whole days and 80000 seconds, and 80000 seconds are 22 hours, 13 minutes
    // and 20 seconds.
    EXPECT_EQ(UtcTime(1700000000), "2023-11-14T22:13:20Z");
}

TEST(ApiServerOptions, ReadsEachCommandsOptions) {
    // The command and eleven pairs of option and value, 23 texts in all; the count given to the
    // parser must change with the list.
    const char* serve[] = {"serve",     "--db",
                           "a.db",      "--port",
                           "0",         "--host",
                           "127.0.0.1", "--window",
                           "60",        "--clock-offset",
                           "-90",       "--stop-grace-seconds",
                           "0",         "--max-connections",
                           "64",        "--max-connections-per-address",
                           "4",         "--keep-alive-seconds",
                           "30",        "--judge-batch",
                           "100",       "--judge-batches",
                           "3"};
    CServerOptions options;
    std::string error;
    ASSERT_TRUE(ParseServerOptions(23, serve, options, error)) << error;
    EXPECT_EQ(options.command, "serve");
    EXPECT_EQ(options.database, "a.db");
    EXPECT_EQ(options.port, 0);
    EXPECT_EQ(options.windowSeconds, 60);
    // A value may start with a minus sign: the text after an option is taken as its value, not as
    // the next option.
    EXPECT_EQ(options.clockOffset, -90);
    // Zero is a permitted value here and for the port, unlike for the connection limit or the
    // judge batch.
    EXPECT_EQ(options.stopGraceSeconds, 0);
    EXPECT_EQ(options.maxConnections, 64);
    EXPECT_EQ(options.maxConnectionsPerAddress, 4);
    EXPECT_EQ(options.keepAliveSeconds, 30);
    EXPECT_EQ(options.judgeBatch, 100);
    EXPECT_EQ(options.judgeBatches, 3);

    // The key comes before the certificate here, so the check that both are given can't depend on
    // their order.
    const char* tls[] = {"serve", "--db", "a.db", "--tls-key", "k.pem", "--tls-cert", "c.pem"};
    ASSERT_TRUE(ParseServerOptions(7, tls, options, error)) << error;
    EXPECT_EQ(options.tlsCertificate, "c.pem");
    EXPECT_EQ(options.tlsKey, "k.pem");

    // `options` still holds the values of the two calls before, so these lines prove that parsing
    // starts again from the defaults, down to the empty TLS paths.
    const char* defaults[] = {"serve", "--db", "a.db"};
    ASSERT_TRUE(ParseServerOptions(3, defaults, options, error)) << error;
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 8080);
    EXPECT_EQ(options.windowSeconds, 300);
    EXPECT_EQ(options.clockOffset, 0);
    EXPECT_EQ(options.tlsCertificate, "");
    EXPECT_EQ(options.tlsKey, "");
    EXPECT_EQ(options.hashIterations, kPasswordIterations);
    EXPECT_EQ(options.stopGraceSeconds, 10);
    EXPECT_EQ(options.maxConnections, 512);
    EXPECT_EQ(options.maxConnectionsPerAddress, 32);
    EXPECT_EQ(options.keepAliveSeconds, 5);
    EXPECT_EQ(options.judgeBatch, 500);
    EXPECT_EQ(options.judgeBatches, 0);

    // The count of new hashes, for the commands that make or spend one.
    const std::vector<const char*> counted[] = {
        {"add-account", "--db", "a.db", "--user", "u", "--hash-iterations", "1000"},
        {"set-admin-password", "--db", "a.db", "--hash-iterations", "1000"},
        {"serve", "--db", "a.db", "--hash-iterations", "1000"},
    };
    for (const std::vector<const char*>& args : counted) {
        ASSERT_TRUE(ParseServerOptions(static_cast<int>(args.size()), args.data(), options, error))
            << args[0] << ": " << error;
        // 1000 is the lowest count taken; the refusals below use 999.
        EXPECT_EQ(options.hashIterations, 1000) << args[0];
    }
}

TEST(ApiServerOptions, RefusesBadCommandLines) {
    struct Case {
        std::vector<const char*> args;
        const char* inError;  // a word the message must name
    };
    // Numeric options are tried just past their limits, such as port 65536, a grace of 3601
    // seconds or a keep-alive of 301. "does not take" is for an option that exists but belongs to
    // another command, and "unknown option" for one that does not exist.
    const Case cases[] = {
        {{"serve"}, "--db"},
        {{"start", "--db", "a"}, "unknown command"},
        {{"serve", "--db", "a", "--port"}, "needs a value"},
        {{"serve", "--db", "a", "--port", "80x"}, "--port"},
        {{"serve", "--db", "a", "--port", "65536"}, "--port"},
        {{"serve", "--db", "a", "--port", "-1"}, "--port"},
        {{"serve", "--db", "a", "--window", "soon"}, "--window"},
        {{"serve", "--db", "a", "--clock-offset", "99999999"}, "--clock-offset"},
        {{"serve", "--db", "a", "--stop-grace-seconds", "3601"}, "--stop-grace-seconds"},
        {{"serve", "--db", "a", "--stop-grace-seconds", "-1"}, "--stop-grace-seconds"},
        {{"init", "--db", "a", "--stop-grace-seconds", "1"}, "does not take"},
        {{"serve", "--db", "a", "--keep-alive-seconds", "0"}, "--keep-alive-seconds"},
        {{"serve", "--db", "a", "--keep-alive-seconds", "301"}, "--keep-alive-seconds"},
        {{"serve", "--db", "a", "--max-connections", "0"}, "--max-connections"},
        {{"serve", "--db", "a", "--judge-batch", "0"}, "--judge-batch"},
        {{"serve", "--db", "a", "--judge-batches", "-1"}, "--judge-batches"},
        {{"list-reports", "--db", "a", "--judge-batch", "10"}, "does not take"},
        {{"serve", "--db", "a", "--max-connections-per-address", "65537"},
         "--max-connections-per-address"},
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
    // The last row has no arguments at all. The data pointer of an empty vector may be null, so
    // the parser has to look at the count before it reads the command.
    for (const Case& c : cases) {
        CServerOptions options;
        std::string error;
        EXPECT_FALSE(
            ParseServerOptions(static_cast<int>(c.args.size()), c.args.data(), options, error));
        // Looks for a part of the message instead of the whole, so that it can be reworded as long
        // as it still names the cause.
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
}

}  // namespace
