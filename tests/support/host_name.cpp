/*
 * Takes the name from gethostname and asks the resolver for a canonical one only if it has no dot;
 * a gethostname failure gives an empty string.
 */
#include "tests/support/host_name.h"

#include <netdb.h>
#include <unistd.h>

#include <cstring>

std::string FullHostName() {
    char name[256] = {};
    // The last byte stays zero, so a name that fills the buffer is still terminated.
    if (gethostname(name, sizeof(name) - 1) != 0) {
        return std::string();
    }
    if (std::strchr(name, '.') != nullptr) {
        return name;
    }
    addrinfo hints = {};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0) {
        return name;
    }
    // Copied before freeaddrinfo, which releases the memory ai_canonname points to.
    std::string canonical = found->ai_canonname != nullptr ? found->ai_canonname : name;
    freeaddrinfo(found);
    return canonical;
}
