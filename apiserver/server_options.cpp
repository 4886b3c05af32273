/*
 * Turns the command line into a CServerOptions, or into one message saying why it can't.
 * ParseServerOptions checks the command, then takes the arguments in pairs of name and value: a
 * table says which commands take the option, and Store checks the value and writes it to its
 * field. Requirements that depend on the command or on two options together are checked after the
 * last pair, so options may come in any order. The first problem ends the parse, and fields stored
 * before it stay filled in.
 */
#include "apiserver/server_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "apiserver/http/trusted_proxies.h"

namespace {

constexpr int kMaxPort = 65535;
// A day either way is far more than any test or real clock needs.
constexpr int64_t kMaxClockOffset = 86400;
// These bounds are also written out as digits in Store's messages, and several again in
// ServerUsage, so a changed bound has to be changed there too.
constexpr int64_t kMaxWindowSeconds = 86400;
constexpr int64_t kMaxStopGraceSeconds = 3600;
constexpr int64_t kMaxKeepAliveSeconds = 300;
// Far below what one process may open; each connection holds a descriptor.
constexpr int64_t kMaxConnectionsLimit = 65536;
// A batch is one transaction that reports wait behind.
constexpr int64_t kMaxJudgeBatch = 100000;
constexpr int64_t kMaxJudgeBatches = 1000000000;

// One option and who may use it; the value's type and range are Store's concern.
struct COptionRule {
    const char* name;
    const char* commands;  // space-separated commands that take the option
};

// Each name here needs a branch in Store as well: an option found only in this table would be
// accepted and its value dropped.
const COptionRule kRules[] = {
    {"--db", "init add-app add-account set-admin-password list-reports serve"},
    {"--host", "serve"},
    {"--port", "serve"},
    {"--window", "serve"},
    {"--clock-offset", "serve"},
    {"--tls-cert", "serve"},
    {"--tls-key", "serve"},
    {"--stop-grace-seconds", "serve"},
    {"--keep-alive-seconds", "serve"},
    {"--max-connections", "serve"},
    {"--max-connections-per-address", "serve"},
    {"--trusted-proxy", "serve"},
    {"--judge-batch", "serve"},
    {"--judge-batches", "serve"},
    {"--name", "add-app"},
    {"--user", "add-account"},
    {"--hash-iterations", "add-account set-admin-password serve"},
};

// A new command must also be added to the list of "--db", which is required whatever the command;
// otherwise no command line for it could be parsed.
const char* const kCommands[] = {"init",         "add-app", "add-account", "set-admin-password",
                                 "list-reports", "serve"};

// The spaces put around both the list and the command make whole words match, so "add" is not
// found in "add-app".
bool Takes(const COptionRule& rule, const std::string& command) {
    std::string list = std::string(" ") + rule.commands + " ";
    return list.find(" " + command + " ") != std::string::npos;
}

// Reads the whole text as a decimal number within `low` and `high`, both included, and leaves
// `out` alone on failure. As strtoll does, it skips leading spaces and takes a sign: "+42" is 42,
// while "42x" and "42 " are refused.
bool ParseInteger(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    // strtoll would read an empty text as 0 and stop at its end, so it would pass wherever 0 is in
    // range.
    if (text.empty()) {
        return false;
    }
    // strtoll sets errno when a number overflows but does not clear it on success, so a value left
    // by an earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // Text without digits leaves `end` at its first character, so "abc" is refused here too.
    if (errno != 0 || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// Expects a name already found in kRules and allowed for the command. An option given twice keeps
// its last value, except "--trusted-proxy", which adds to a list.
bool Store(const std::string& name, const std::string& value, CServerOptions& out,
           std::string& error) {
    int64_t number = 0;
    if (name == "--db") {
        out.database = value;
    } else if (name == "--host") {
        out.host = value;
    } else if (name == "--name") {
        out.applicationName = value;
    } else if (name == "--user") {
        out.userName = value;
    } else if (name == "--tls-cert" || name == "--tls-key") {
        // An empty file name can't be told from an option not given: with both empty, the pairing
        // check in ParseServerOptions would pass and "serve" would speak plain HTTP.
        if (value.empty()) {
            error = name + " needs a file name";
            return false;
        }
        (name == "--tls-cert" ? out.tlsCertificate : out.tlsKey) = value;
    } else if (name == "--port") {
        // 0 is in range because it asks the system for a free port.
        if (!ParseInteger(value, 0, kMaxPort, number)) {
            error = "--port needs a number from 0 to 65535, not '" + value + "'";
            return false;
        }
        out.port = static_cast<int>(number);
    } else if (name == "--window") {
        if (!ParseInteger(value, 0, kMaxWindowSeconds, number)) {
            error = "--window needs a number of seconds from 0 to 86400, not '" + value + "'";
            return false;
        }
        out.windowSeconds = number;
    } else if (name == "--clock-offset") {
        // The one range that goes below zero: a negative offset sets the server's clock back.
        if (!ParseInteger(value, -kMaxClockOffset, kMaxClockOffset, number)) {
            error = "--clock-offset needs seconds from -86400 to 86400, not '" + value + "'";
            return false;
        }
        out.clockOffset = number;
    } else if (name == "--stop-grace-seconds") {
        if (!ParseInteger(value, 0, kMaxStopGraceSeconds, number)) {
            error = "--stop-grace-seconds needs a number from 0 to 3600, not '" + value + "'";
            return false;
        }
        out.stopGraceSeconds = number;
    } else if (name == "--keep-alive-seconds") {
        // Starts at 1, unlike the stop grace, which may be 0.
        if (!ParseInteger(value, 1, kMaxKeepAliveSeconds, number)) {
            error = "--keep-alive-seconds needs a number from 1 to 300, not '" + value + "'";
            return false;
        }
        out.keepAliveSeconds = number;
    } else if (name == "--max-connections" || name == "--max-connections-per-address") {
        // The two caps share a range but are checked one at a time; neither is compared with the
        // other.
        if (!ParseInteger(value, 1, kMaxConnectionsLimit, number)) {
            error = name + " needs a number from 1 to 65536, not '" + value + "'";
            return false;
        }
        (name == "--max-connections" ? out.maxConnections : out.maxConnectionsPerAddress) = number;
    } else if (name == "--trusted-proxy") {
        // A throwaway list tries the text, so a bad address is reported while the command line is
        // read. Only the text is kept; RunServe builds the list it uses from these strings.
        if (!CTrustedProxies().Add(value)) {
            error = "--trusted-proxy needs an IP address or ADDRESS/BITS, not '" + value + "'";
            return false;
        }
        out.trustedProxies.push_back(value);
    } else if (name == "--judge-batch") {
        if (!ParseInteger(value, 1, kMaxJudgeBatch, number)) {
            error = "--judge-batch needs a number from 1 to 100000, not '" + value + "'";
            return false;
        }
        out.judgeBatch = number;
    } else if (name == "--judge-batches") {
        // 0 means no limit on the batches, whereas a batch itself must hold at least one report.
        if (!ParseInteger(value, 0, kMaxJudgeBatches, number)) {
            error = "--judge-batches needs a number from 0 to 1000000000, not '" + value + "'";
            return false;
        }
        out.judgeBatches = number;
    } else if (name == "--hash-iterations") {
        // The bounds come from the password code, so the message is built from the same constants
        // and follows them when they change.
        if (!ParseInteger(value, kMinPasswordIterations, kMaxPasswordIterations, number)) {
            error = "--hash-iterations needs a number from " +
                    std::to_string(kMinPasswordIterations) + " to " +
                    std::to_string(kMaxPasswordIterations) + ", not '" + value + "'";
            return false;
        }
        out.hashIterations = static_cast<int>(number);
    }
    return true;
}

}  // namespace

// `argv[0]` must be the command, not the program's name, which the caller has to skip.
bool ParseServerOptions(int argc, const char* const* argv, CServerOptions& out,
                        std::string& error) {
    // Starts from the defaults, so a reused `out` keeps nothing of an earlier parse, such as its
    // trusted proxies.
    out = CServerOptions();
    if (argc < 1) {
        error = "no command given";
        return false;
    }
    out.command = argv[0];
    bool known = false;
    for (const char* command : kCommands) {
        known = known || out.command == command;
    }
    if (!known) {
        error = "unknown command '" + out.command + "'";
        return false;
    }
    // Each turn uses two arguments, the name here and its value at the Store call, so an option
    // without a value can't be expressed in this loop.
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        const COptionRule* rule = nullptr;
        for (const COptionRule& r : kRules) {
            if (name == r.name) {
                rule = &r;
            }
        }
        if (!rule) {
            error = "unknown option '" + name + "'";
            return false;
        }
        // For example, "init --port 80" stops here with "'init' does not take --port", before the
        // value is looked at.
        if (!Takes(*rule, out.command)) {
            error = "'" + out.command + "' does not take " + name;
            return false;
        }
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return false;
        }
        // The next argument is the value whatever it looks like, which lets "--clock-offset -300"
        // work; it also means that "--db --port" names a database "--port".
        if (!Store(name, argv[++i], out, error)) {
            return false;
        }
    }
    // Catches both a missing "--db" and one given an empty value.
    if (out.database.empty()) {
        error = "--db FILE is required";
        return false;
    }
    if (out.command == "add-account" && out.userName.empty()) {
        error = "--user NAME is required";
        return false;
    }
    // True when exactly one of the two is set. Both empty passes, which is also the case for
    // commands that take neither option.
    if (out.tlsCertificate.empty() != out.tlsKey.empty()) {
        error = "--tls-cert FILE and --tls-key FILE go together";
        return false;
    }
    // The name has a default, so leaving "--name" out is fine and only an explicit empty value
    // gets here.
    if (out.command == "add-app" && out.applicationName.empty()) {
        error = "--name needs a non-empty value";
        return false;
    }
    return true;
}

// Apart from the hash rounds, the defaults and ranges in this text are typed in by hand: changing
// a default in the header, such as the port's 8080, does not change what is printed here.
std::string ServerUsage() {
    return "usage: gloamtest-apiserver COMMAND --db FILE [options]\n"
           "commands:\n"
           "  init                      create the database file and its tables\n"
           "  add-app [--name NAME]     add an application; prints its key and signing secret\n"
           "  add-account --user NAME [--hash-iterations N]\n"
           "                            add an account; reads the password from standard input\n"
           "  set-admin-password [--hash-iterations N]\n"
           "                            set the studio page's password (read from standard\n"
           "                            input; no player account can open the page)\n"
           "  list-reports              print the stored statistics reports, each with the\n"
           "                            verdict and feature rows (P pass, C conditional, F fail)\n"
           "  serve [--host ADDR] [--port N] [--window SECONDS] [--clock-offset SECONDS]\n"
           "        [--tls-cert FILE --tls-key FILE] [--hash-iterations N]\n"
           "        [--stop-grace-seconds SECONDS] [--keep-alive-seconds SECONDS]\n"
           "        [--max-connections N] [--max-connections-per-address N]\n"
           "        [--trusted-proxy ADDRESS[/BITS]]...\n"
           "        [--judge-batch N] [--judge-batches N]\n"
           "                            answer the web API under /api/ (defaults: 127.0.0.1,\n"
           "                            8080, 300); --port 0 picks a free port; with a PEM\n"
           "                            certificate chain and its private key, over HTTPS;\n"
           "                            on SIGTERM or SIGINT, the requests in flight are\n"
           "                            answered for up to the grace (default 10, 0 to 3600);\n"
           "                            a kept-alive connection is closed when idle for the\n"
           "                            keep-alive time (default 5, 1 to 300);\n"
           "                            open connections in all (default 512) and from one\n"
           "                            client address (default 32), 1 to 65536; from a\n"
           "                            trusted proxy (repeatable), the client address is\n"
           "                            the right-most untrusted one in X-Forwarded-For,\n"
           "                            and its connections are held by the cap in all only;\n"
           "                            the reports of a database from before the results\n"
           "                            were kept are judged while serving, N at a time\n"
           "                            (default 500), and at most --judge-batches batches\n"
           "                            per start (default 0: all); the other commands judge\n"
           "                            them all first\n"
           "--hash-iterations: PBKDF2 rounds of new password hashes (default " +
           std::to_string(kPasswordIterations) + ", at least " +
           std::to_string(kMinPasswordIterations) +
           ",\n"
           "at most " +
           std::to_string(kMaxPasswordIterations) +
           "); each stored hash keeps its own count. For \"serve\", the rounds\n"
           "spent on a user name without an account: give the accounts' count.\n"
           "When serving, the first line on standard output is \"listening on URL\"; the\n"
           "studio page is at /studio/ on the same address.\n";
}
