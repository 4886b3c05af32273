// Names of parameterized test cases, which GoogleTest allows only letters,
// digits and underscores in.
#pragma once

#include <cctype>
#include <string>

// `label` with every byte other than a letter or digit replaced by '_'.
inline std::string TestNameOf(const char* label) {
    std::string name;
    for (const char* p = label; *p != '\0'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}
