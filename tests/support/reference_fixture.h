// The Linux build's reference servers that CTest starts around the Windows
// build's tests (tests/api/reference-fixture), as the file it writes names
// them: NAME=VALUE lines (URL, KEY, SECRET, USER, PASSWORD, ...).
#pragma once

#include <fstream>
#include <map>
#include <string>

// The values of the file at `path`; none when it cannot be read.
inline std::map<std::string, std::string> ReadReferenceFixture(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return values;
}
