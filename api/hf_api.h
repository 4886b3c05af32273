// CHFApi: the client of the maker's web API. Every call carries the signed
// envelope (application key, data, a timestamp in the server's time, and an
// HMAC-SHA-256 signature under the signing secret, which never travels).
// A call refused with 401 while the clock offset may be stale runs the clock
// check, and is repeated once when the check moved the offset. A call, with
// its redirects, clock check and repetition, ends within the total time
// limit. Not thread-safe: one thread makes the calls, though any thread may
// Cancel them.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "api/api_answer.h"
#include "net/deadline.h"
#include "net/http_failure.h"
#include "platform/socket.h"

class CHTTPRequest;

class CHFApi {
  public:
    // A 401 this many seconds or less after a clock check is final.
    static constexpr int64_t kClockCheckHoldOffSeconds = 2;
    // Repetitions of one Call after a clock check; the hold-off alone would
    // allow endless repetitions when the check and the call are slow.
    static constexpr int kMaxCallRepetitions = 1;

    // Reads the local clock: seconds since 1970-01-01 00:00 UTC.
    using ClockFunction = int64_t (*)();

    // Base URL from the build option; everything else empty or zero.
    CHFApi();
    // Closes a stream that is still open.
    virtual ~CHFApi();
    CHFApi(const CHFApi&) = delete;
    CHFApi& operator=(const CHFApi&) = delete;

    // The base URL a new object starts with.
    static std::string DefaultBaseUrl();

    void SetAppKey(const std::string& applicationKey, const std::string& secret);
    // Basic credentials for every later call; an empty user name sends none.
    void SetCredentials(const std::string& userName, const std::string& userPassword);
    // Stores the URL (ending in "/": method names are appended). Nothing is
    // sent: the clock check runs when a call is refused with 401.
    void SetBaseUrl(const std::string& url);
    // Time limits for every later exchange (defaults: net/http_failure.h);
    // `totalMs` bounds a whole Call, clock check and repetition included.
    void SetTimeLimits(const CTimeLimits& limits) { timeLimits = limits; }
    const CTimeLimits& TimeLimits() const { return timeLimits; }
    // A PEM file of further trust anchors for an https base URL (a private
    // server's CA); empty for the system's alone.
    void SetCaFile(const std::string& file) { caFile = file; }
    const std::string& CaFile() const { return caFile; }
    // True when credentials are set and the base URL is plain http to a
    // host other than this machine: the password can be read on the way.
    bool SendsPasswordInClear() const;
    // Why the last Call, CheckTime or OpenStream got no complete answer;
    // kNone when it did.
    EHttpFailure LastFailure() const { return lastFailure; }
    // The last Call's or OpenStream's answer (of its last attempt).
    const SApiAnswer& LastAnswer() const { return lastAnswer; }

    // From any thread: the call in progress ends at once with status 0 and
    // LastFailure kCancelled, sending nothing further, and so does every
    // later call until ResetCancel.
    void Cancel() { cancelSignal.Raise(); }
    // Allows calls again; only while no call is in progress.
    void ResetCancel() { cancelSignal.Clear(); }
    bool Cancelled() const { return cancelSignal.Raised(); }

    // Clock check: GET base URL + "?timeCheck=" + local time; a complete 200
    // answer's body is the seconds to add to the local clock. Any other
    // outcome keeps the old offset. The time of the check is recorded in
    // every case.
    void CheckTime();

    // The envelope (webapi/envelope.h) of `method` and `data`, signed under
    // the secret, as form text; its timestamp is the local clock plus the
    // clock offset. Spaces become "%20" for a GET, "+" otherwise.
    std::string BuildSignedQuery(const std::string& method, const std::string& data, bool isGet);

    // One signed call of `method`; `httpMethod` in any case ("get" puts the
    // query in the URL, anything else sends it as the body). Returns the
    // response body whatever the status; `status` is 0 when no response was
    // read.
    std::string Call(const std::string& method, const std::string& data, int32_t& status,
                     const std::string& httpMethod);

    // Streaming variant: a signed GET whose body goes to `sink` (kept alive by
    // the caller) in pieces of at most `pieceSize` bytes. Closes a stream
    // that is still open first. Returns the body bytes received so far. A
    // body announced longer than these 32-bit counts reach is refused as
    // soon as its head is read, before a byte reaches the sink: the stream
    // is closed, `status` 0 and LastFailure kResponseTooLarge.
    int32_t OpenStream(const std::string& method, const std::string& data, int32_t& status,
                       std::ostream* sink, uint32_t pieceSize);
    // Delivers the next piece to the sink and returns its size; 0 when no
    // stream is open or the body is complete. A body cut off (the read
    // failed) gives -1 once, then 0, with LastFailure still saying why.
    int32_t ReadStream();
    // The open stream's content length (-1 when not announced); 0 when none.
    int32_t StreamLength() const;
    // Closes the stream's connection; nothing when none is open.
    void CloseStream();

    // Read-only views for the log and for tests; the key and the secret
    // have none.
    const std::string& BaseUrl() const { return baseUrl; }
    int64_t ClockOffset() const { return clockOffset; }
    int64_t LastClockCheck() const { return lastClockCheck; }
    bool StreamOpen() const { return openStream != nullptr; }

    // Replaces the local clock (tests reach dates past 2038 and slow checks
    // with it); null restores the system clock.
    void SetClock(ClockFunction clockFunction);

  private:
    int64_t Now() const;
    void CheckTimeWithin(const CDeadline& deadline);
    // A request with the settings every exchange shares.
    void Prepare(CHTTPRequest& request, const CDeadline& deadline) const;
    // Keeps what LastAnswer reports from a finished exchange (api_answer.cpp).
    void RecordAnswer(const CHTTPRequest& request);

    std::string baseUrl;
    std::string user;
    std::string password;
    std::string appKey;
    std::string signingSecret;
    // Seconds are 64-bit: 32-bit time stamps stop working in January 2038.
    int64_t clockOffset = 0;
    int64_t lastClockCheck = 0;
    std::unique_ptr<CHTTPRequest> openStream;
    CTimeLimits timeLimits;
    std::string caFile;
    EHttpFailure lastFailure = EHttpFailure::kNone;
    SApiAnswer lastAnswer;
    ClockFunction clock = nullptr;
    platform::CancelSignal cancelSignal;
};
