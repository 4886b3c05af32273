// Driver strings as text: the driver hands out bytes that should be UTF-8.
#pragma once

#include <string>

#include "util/utf8.h"

// The driver's string as UTF-8 text; the empty string for a null pointer or
// bytes that are not valid UTF-8.
std::string DriverText(const char* bytes);
std::string DriverText(const unsigned char* bytes);
