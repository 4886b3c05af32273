#include "tests/apiserver/hostile_client.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

long ServerStatusKiB(const CReferenceServer& server, const std::string& field) {
    return ServerStatusKiB(server.DatabasePath(), field);
}

long ServerStatusKiB(const std::string& databasePath, const std::string& field) {
    DIR* proc = opendir("/proc");
    long value = -1;
    const std::string prefix = field + ":";
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        std::string pid = entry->d_name;
        std::ifstream cmdline("/proc/" + pid + "/cmdline", std::ios::binary);
        std::stringstream args;
        args << cmdline.rdbuf();
        if (args.str().find("serve") == std::string::npos ||
            args.str().find(databasePath) == std::string::npos) {
            continue;
        }
        std::ifstream status("/proc/" + pid + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                value = std::atol(line.c_str() + prefix.size());
            }
        }
    }
    if (proc) {
        closedir(proc);
    }
    return value;
}

std::string ChunkedRequest(const std::string& target, const std::string& authorization) {
    return "POST " + target +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\n"
           "Transfer-Encoding: chunked\r\nAuthorization: " +
           authorization + "\r\n\r\n";
}

std::string Chunk(const std::string& data) {
    std::ostringstream size;
    size << std::hex << data.size();
    return size.str() + "\r\n" + data + "\r\n";
}

void UseSmallSanitizerQuarantine() {
    const char* given = std::getenv("ASAN_OPTIONS");
    std::string options = given ? std::string(given) + ":" : std::string();
    options += "quarantine_size_mb=" + std::to_string(kSanitizerQuarantineKiB / 1024) +
               ":thread_local_quarantine_size_kb=64";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
}
