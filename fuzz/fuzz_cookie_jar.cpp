// The cookie jar fed Set-Cookie values from several origins in the order the
// input chooses: the Cookie value for an origin only ever holds cookies that
// origin stored, a store touches no other origin, an ignored value changes
// nothing, and no control byte reaches a Cookie value.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "fuzz_check.h"
#include "net/cookie_jar.h"
#include "oracle_text.h"

namespace {

// Two hosts, each on two ports: every pair differs in exactly one respect.
const char* const kOrigins[] = {"http://a:80", "http://b:80", "http://a:8080", "http://b:8080"};
constexpr size_t kOriginCount = sizeof kOrigins / sizeof kOrigins[0];

using Pair = std::pair<std::string, std::string>;

// The name and value a Set-Cookie value sets: before the first ";", split at
// the first "=", trimmed.
Pair PairOf(const std::string& setCookie) {
    const std::string pair = setCookie.substr(0, setCookie.find(';'));
    const size_t equals = pair.find('=');
    return {TrimSpaces(pair.substr(0, equals)),
            equals == std::string::npos ? std::string() : TrimSpaces(pair.substr(equals + 1))};
}

// "a=1; b=2; " back into its pairs; false when it is not of that form.
bool ReadCookieValue(const std::string& value, std::map<std::string, std::string>& pairs) {
    size_t at = 0;
    while (at < value.size()) {
        const size_t end = value.find("; ", at);
        if (end == std::string::npos) {
            return false;
        }
        const std::string pair = value.substr(at, end - at);
        const size_t equals = pair.find('=');
        if (equals == std::string::npos ||
            !pairs.emplace(pair.substr(0, equals), pair.substr(equals + 1)).second) {
            return false;
        }
        at = end + 2;
    }
    return true;
}

void CheckOrigin(const CCookieJar& jar, const std::string& origin, const std::set<Pair>& stored) {
    const std::string value = jar.HeaderValue(origin);
    Require(!HasControlByte(value), "no control bytes in a Cookie value");
    std::map<std::string, std::string> pairs;
    Require(ReadCookieValue(value, pairs), "the Cookie value is a list of name=value pairs");
    Require(jar.Count(origin) == pairs.size(), "Count agrees with the Cookie value");
    for (const auto& pair : pairs) {
        Require(stored.count(pair) == 1, "an origin gets only cookies it stored");
        const std::string* found = jar.Find(origin, pair.first);
        Require(found != nullptr && *found == pair.second, "Find agrees with the Cookie value");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    CCookieJar jar;
    std::set<Pair> stored[kOriginCount];  // every pair each origin stored
    const int64_t now = input.ConsumeIntegralInRange<int64_t>(0, int64_t{1} << 40);
    while (input.remaining_bytes() > 0) {
        const size_t from = input.ConsumeIntegralInRange<size_t>(0, kOriginCount - 1);
        const std::string setCookie = input.ConsumeRandomLengthString(96);
        std::string before[kOriginCount];
        for (size_t o = 0; o < kOriginCount; ++o) {
            before[o] = jar.HeaderValue(kOrigins[o]);
        }
        const bool taken = jar.Store(kOrigins[from], setCookie, now);
        if (taken) {
            stored[from].insert(PairOf(setCookie));
        }
        for (size_t o = 0; o < kOriginCount; ++o) {
            if (!taken || o != from) {
                Require(jar.HeaderValue(kOrigins[o]) == before[o],
                        "a store changes only its own origin, an ignored one nothing");
            }
            CheckOrigin(jar, kOrigins[o], stored[o]);
        }
    }
    return 0;
}
