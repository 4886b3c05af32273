/*
 * Reserves a loopback port from constructor to destructor; a failed bind sets port 0, which Url()
 * then prints as it is.
 */
#include "tests/support/closed_port.h"

#include "platform/testing/loopback_server.h"

CClosedPort::CClosedPort() {
    handle = platform::BindLoopback(port);
    if (handle == platform::kInvalidSocket) {
        port = 0;
    }
}

CClosedPort::~CClosedPort() {
    platform::CloseSocket(handle);
}

std::string CClosedPort::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}
