// Text from the network shown on a terminal or in a log line.
#pragma once

#include <cstdint>
#include <string>

// Control bytes (below 0x20, and 0x7f) written as \xNN, so that printing the
// text cannot drive a terminal or split a log line; every other byte as is.
std::string Printable(const std::string& text);

// Seconds since 1970 as "YYYY-MM-DDThh:mm:ssZ".
std::string UtcTime(int64_t seconds);
