/*
 * Runs one nginx for the lifetime of a CNginxFront. The constructor does the whole start: it finds
 * the program, reads the template and makes a folder, then for each attempt picks a port, writes a
 * configuration for it and launches nginx, waiting until the port accepts connections or the
 * process exits. An exit over an address in use leads to another attempt while some remain; other
 * failures end the start with a reason in `error`.
 */
#include "tests/support/nginx_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/slow_build.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_until.h"

namespace {

// These only bound a broken start or stop.
constexpr int kStartTimeoutMs = ScaledMs(30000);
constexpr int kStopGraceMs = ScaledMs(5000);
// The free port may be taken by another program before nginx binds it;
// then nginx starts again on another.
constexpr int kStartAttempts = 3;
const char kListenMark[] = "@LISTEN@";
const char kUpstreamMark[] = "@UPSTREAM@";
const char kLoopback[] = "127.0.0.1";

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port of 127.0.0.1 that was free a moment ago; 0 when none was found.
int FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address = LoopbackAddress(0);
    socklen_t size = sizeof(address);
    int port = 0;
    // Binding to port 0 lets the system choose a free port, and getsockname reads back which one
    // it was.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

bool Accepting(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address = LoopbackAddress(port);
    // A completed connection is enough. No request is sent, so the servers behind nginx need not
    // answer yet.
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

// A file that cannot be opened gives the empty string, which Start takes for an unreadable
// template and Log for nothing written.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void Replace(std::string& text, const std::string& mark, const std::string& value) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), value);
        // Continues behind the inserted text, so a value that contained the mark would not be
        // replaced again without end.
        at += value.size();
    }
}

// The template with the listening address filled in and its upstream line
// repeated for each server.
std::string Configuration(const std::string& pattern, int listenPort,
                          const std::vector<int>& upstreamPorts) {
    std::istringstream lines(pattern);
    std::string out;
    std::string line;
    while (std::getline(lines, line)) {
        Replace(line, kListenMark, kLoopback + std::string(":") + std::to_string(listenPort));
        if (line.find(kUpstreamMark) == std::string::npos) {
            out += line + "\n";
            continue;
        }
        for (int upstream : upstreamPorts) {
            std::string server = line;
            Replace(server, kUpstreamMark, kLoopback + std::string(":") + std::to_string(upstream));
            out += server + "\n";
        }
    }
    return out;
}

}  // namespace

std::string CNginxFront::BinaryPath() {
    // /usr/sbin is not on every user's PATH.
    std::string directories = std::string(std::getenv("PATH") ? std::getenv("PATH") : "");
    directories += ":/usr/sbin";
    std::istringstream entries(directories);
    std::string directory;
    while (std::getline(entries, directory, ':')) {
        const std::string path = directory + "/nginx";
        // Earlier PATH entries win. An unset PATH leaves ":/usr/sbin", whose empty first entry is
        // passed over, as it would otherwise mean "/nginx".
        if (!directory.empty() && access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return std::string();
}

CNginxFront::CNginxFront(const std::vector<int>& upstreamPorts) {
    ready = Start(upstreamPorts);
}

CNginxFront::~CNginxFront() {
    // The process goes first, because its configuration and logs are in the folder. This also
    // cleans up after a start that failed halfway; errors in removing are ignored, as a destructor
    // has nobody to report them to.
    process.Stop(kStopGraceMs);
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

bool CNginxFront::Fail(const std::string& what) {
    // Returns false so that Start can record a reason and leave in one statement.
    error = what;
    return false;
}

std::string CNginxFront::Log() const {
    return folder.empty() ? std::string()
                          : ReadFile(folder + "/error.log") + ReadFile(folder + "/stderr.log");
}

bool CNginxFront::Start(const std::vector<int>& upstreamPorts) {
    const std::string program = BinaryPath();
    if (program.empty()) {
        return Fail("nginx is not installed: scripts/install-deps installs Debian's nginx");
    }
    const std::string pattern = ReadFile(GLOAMTEST_NGINX_TEMPLATE);
    if (pattern.empty()) {
        return Fail("cannot read " GLOAMTEST_NGINX_TEMPLATE);
    }
    folder = MakeTempFolder("gloamtest-nginx");
    if (folder.empty()) {
        return Fail("cannot create a temporary folder");
    }
    const std::string configPath = folder + "/nginx.conf";
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        // Each attempt takes a new port and rewrites the configuration, so Port() gives the one
        // from the latest attempt.
        port = FreeLoopbackPort();
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // nginx reads the file.
        std::ofstream(configPath, std::ios::binary | std::ios::trunc)
            << Configuration(pattern, port, upstreamPorts);
        // One process, not a master with workers: it runs as the test's
        // user even under root, and a test killed outright takes it along.
        const std::vector<std::string> argv = {program,
                                               "-p",
                                               folder + "/",
                                               "-c",
                                               configPath,
                                               "-e",
                                               folder + "/error.log",
                                               "-g",
                                               "daemon off; master_process off;"};
        // With "daemon off" the child stays in the foreground as the server itself, so waiting for
        // `process` and stopping it act on nginx and not on a launcher that has already exited.
        if (port == 0 || !process.Start(argv, folder + "/stderr.log")) {
            return Fail("cannot start " + program);
        }
        int exitCode = 0;
        bool ended = false;
        if (!WaitUntil(
                [&] {
                    // A wait of 0 ms just polls. The exit is looked at before the port, so an
                    // early failure ends the waiting at once instead of using up the whole
                    // timeout.
                    ended = process.Wait(0, exitCode);
                    return ended || Accepting(port);
                },
                kStartTimeoutMs)) {
            return Fail("nginx did not listen within the time: " + Log());
        }
        if (!ended) {
            return true;
        }
        // Just a port conflict is worth another attempt; a faulty configuration, for example,
        // would fail the same way on a new port.
        if (Log().find("Address already in use") == std::string::npos) {
            return Fail("nginx did not start: " + Log());
        }
    }
    return Fail("nginx found no free port: " + Log());
}
