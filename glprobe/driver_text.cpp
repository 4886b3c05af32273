/*
 * Keeps a driver string whole or, if any part is invalid UTF-8, drops all of it.
 */
#include "glprobe/driver_text.h"

std::string DriverText(const char* bytes) {
    if (bytes == nullptr) {
        return std::string();
    }
    std::string text(bytes);
    return IsValidUtf8(text) ? text : std::string();
}

std::string DriverText(const unsigned char* bytes) {
    return DriverText(reinterpret_cast<const char*>(bytes));
}
