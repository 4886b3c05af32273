// nginx from the system's package as a real front for tests: started in a
// fresh temporary folder with its own configuration and logs, listening on a
// free loopback port and proxying to reference servers on loopback. The
// configuration is tests/support/nginx.conf.in, the one the README shows,
// with @LISTEN@ filled in and the line of @UPSTREAM@ repeated for each
// server. The destructor stops it and removes the folder.
#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.h"

class CNginxFront {
  public:
    // In front of the servers listening on these ports of 127.0.0.1.
    explicit CNginxFront(const std::vector<int>& upstreamPorts);
    ~CNginxFront();
    CNginxFront(const CNginxFront&) = delete;
    CNginxFront& operator=(const CNginxFront&) = delete;

    // False when nginx is missing or did not start; Error() then says why.
    bool Ready() const { return ready; }
    const std::string& Error() const { return error; }
    // The port of 127.0.0.1 where nginx listens.
    int Port() const { return port; }
    // nginx's error log and what it wrote to standard error.
    std::string Log() const;

    // The nginx program, or empty when none is installed.
    static std::string BinaryPath();

  private:
    bool Start(const std::vector<int>& upstreamPorts);
    bool Fail(const std::string& what);

    CChildProcess process;
    bool ready = false;
    std::string error;
    std::string folder;
    int port = 0;
};
