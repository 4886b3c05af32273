// A new folder of the test's own (mode 0700) under TMPDIR, else /tmp.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <string>

// The folder's path, named PREFIX-XXXXXX; empty when it cannot be made.
inline std::string MakeTempFolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    return mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
}
