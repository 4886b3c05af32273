// Times in the server's log and pages.
#pragma once

#include <cstdint>
#include <string>

// Seconds since 1970 as "YYYY-MM-DDThh:mm:ssZ".
std::string UtcTime(int64_t seconds);
