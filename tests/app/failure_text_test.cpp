// The words for a failed sign-in or report, from the facts CHFApi keeps of
// the last answer: one table, each row an answer and the sentence it gives.
#include <gtest/gtest.h>

#include "app/failure_text.h"

namespace {

// Pins the exact wording of the two functions that turn a failed web API answer into a sentence,
// one for the login dialog and one for the report log. Small builders make an answer with just the
// fields a case needs, and the table pairs it with the expected text. The loop gives the same
// answer and the same context to both functions, so a change of wording in either shows up under
// the name of its row. A second test follows non-ASCII server text through the shortening step
// into the final sentence.
const char kBase[] = "http://api.example:8080/api/";

// The fixed facts that the sentences quote: the CA file appears when it cannot be read, the key
// source when the signature is refused. The base URL is quoted whole for a 404 and otherwise cut
// down to its host and port, api.example:8080. Changing a value here means changing the expected
// texts too.
SFailureContext Context() {
    SFailureContext context;
    context.baseUrl = kBase;
    context.caFile = "/etc/private/ca.pem";
    context.keySource = "/home/p/.config/gloamtest/gloamtest.conf";
    return context;
}

// An answer that did arrive. The fields not set here keep the defaults of SApiAnswer, and the
// other builders for received answers start from this one. Empty text must leave out the "The web
// API said" part, as the 502 row checks.
SApiAnswer Answer(int32_t status, const std::string& text = std::string()) {
    SApiAnswer answer;
    answer.status = status;
    answer.serverText = text;
    return answer;
}

// The status is fixed at 401 because the refusal kind, not the number, picks the sentence:
// signature, credentials, or the plain "(401)" wording when the server gave no reason.
SApiAnswer Refused(EApiRefusal refusal, const std::string& text) {
    SApiAnswer answer = Answer(401, text);
    answer.refusal = refusal;
    return answer;
}

// A negative wait stands for an answer without Retry-After and gives "Try again later." Other
// waits are put in the largest fitting unit and rounded up, so nobody is told to come back too
// early: 121 seconds becomes 3 minutes, 120 stays 2 minutes, and 10800 becomes 3 hours.
SApiAnswer RetryLater(int32_t status, int64_t seconds, const std::string& text) {
    SApiAnswer answer = Answer(status, text);
    answer.retryAfterSeconds = seconds;
    return answer;
}

// No HTTP answer came at all, so status and text stay at their defaults and the sentence has to
// come from the failure kind.
SApiAnswer Failed(EHttpFailure failure) {
    SApiAnswer answer;
    answer.failure = failure;
    return answer;
}

// The flag must win over the status: without it a 301 would be expected to read like the other
// unlisted codes, "The web API answered 301."
SApiAnswer RedirectRefused() {
    SApiAnswer answer = Answer(301, "Moved.");
    answer.redirectLeftHttps = true;
    return answer;
}

struct STextCase {
    const char* why;
    SApiAnswer answer;
    const char* login;   // the login dialog's line
    const char* report;  // the log's line after "Error N!"; null: as `login`
};

TEST(FailureText, EachAnswerHasItsSentenceAndTheServersText) {
    const STextCase cases[] = {
        {"the envelope refused", Refused(EApiRefusal::kSignature, "request refused"),
         "The web API refused this program's signature: check the application key and signing "
         "secret in /home/p/.config/gloamtest/gloamtest.conf, and the computer's clock. The web "
         "API said: \"request refused\"",
         nullptr},
        {"the password refused", Refused(EApiRefusal::kCredentials, "wrong user name or password"),
         "Wrong user name or password. The web API said: \"wrong user name or password\"", nullptr},
        {"a 401 that does not say why", Refused(EApiRefusal::kNotSaid, ""),
         "The web API refused the sign-in (401).", "The web API refused the report (401)."},
        {"throttled, seconds", RetryLater(429, 30, "slow down"),
         "The web API has had too many attempts (429). Try again in 30 seconds. The web API "
         "said: \"slow down\"",
         nullptr},
        {"throttled, one second", RetryLater(429, 1, ""),
         "The web API has had too many attempts (429). Try again in 1 second.", nullptr},
        {"busy, minutes rounded up", RetryLater(503, 61 + 60, "busy"),
         "The web API is busy (503). Try again in 3 minutes. The web API said: \"busy\"", nullptr},
        {"busy, two minutes", RetryLater(503, 120, ""),
         "The web API is busy (503). Try again in 2 minutes.", nullptr},
        {"busy, hours", RetryLater(503, 3 * 3600, ""),
         "The web API is busy (503). Try again in 3 hours.", nullptr},
        {"busy without Retry-After", RetryLater(503, -1, ""),
         "The web API is busy (503). Try again later.", nullptr},
        {"not found", Answer(404, "not found"),
         "The web API address was not found (404): http://api.example:8080/api/ (it must name "
         "the web API's path, ending in \"/\"). The web API said: \"not found\"",
         nullptr},
        {"a redirect to plain http", RedirectRefused(),
         "The web API at api.example:8080 redirected to plain http; the password is not sent "
         "unencrypted, so the sign-in stopped. The web API said: \"Moved.\"",
         "The web API at api.example:8080 redirected to plain http; the password is not sent "
         "unencrypted, so the report was not sent. The web API said: \"Moved.\""},
        {"any other answer", Answer(500, "the report could not be stored"),
         "The web API answered 500. The web API said: \"the report could not be stored\"", nullptr},
        {"any other answer, no text", Answer(502), "The web API answered 502.", nullptr},
        {"the CA file", Failed(EHttpFailure::kCaFileUnreadable),
         "The CA file /etc/private/ca.pem cannot be read, so the web API at api.example:8080 was "
         "not verified; nothing was sent.",
         nullptr},
        {"an untrusted server", Failed(EHttpFailure::kCertificateUntrusted),
         "The web API at api.example:8080 was not verified (the server's certificate is not "
         "trusted); nothing was sent.",
         nullptr},
        {"no connection", Failed(EHttpFailure::kConnectionRefused),
         "Cannot reach the web API at api.example:8080 (connection refused).",
         "The web API at api.example:8080 refused the connection."},
    };
    for (const STextCase& c : cases) {
        // Names the row in a failure message, since all rows share the same two expectations
        // below.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DescribeLoginFailure(c.answer, Context()), wxString::FromUTF8(c.login));
        EXPECT_EQ(DescribeReportFailure(c.answer, Context()),
                  wxString::FromUTF8(c.report != nullptr ? c.report : c.login));
    }
}

// The trailing line break in the input is missing from the expected sentence, so ServerShortText
// has to trim it before the text is put in quotes. When editing the literals, mind that a hex
// escape runs on through any following hex digits: "\xa4ter" ends at the t, but a letter from a to
// f there would be swallowed.
TEST(FailureText, TheServersTextComesAsTheClientKeptIt) {
    // UTF-8 letters survive the way into the dialog's wide string.
    const SApiAnswer answer =
        Answer(500, ServerShortText("Fehler: Datenbank gesperrt \xe2\x80\x93 sp\xc3\xa4ter\r\n"));
    EXPECT_EQ(DescribeReportFailure(answer, Context()),
              wxString::FromUTF8("The web API answered 500. The web API said: \"Fehler: "
                                 "Datenbank gesperrt \xe2\x80\x93 sp\xc3\xa4ter\""));
}

}  // namespace
