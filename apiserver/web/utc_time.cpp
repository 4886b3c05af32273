/*
 * Formats a count of seconds as UTC text; 0 gives 1970-01-01T00:00:00Z.
 */
#include "apiserver/web/utc_time.h"

#include <ctime>

std::string UtcTime(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // Fills the local parts, not a buffer shared between threads.
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}
