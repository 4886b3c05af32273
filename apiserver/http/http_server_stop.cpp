// The stop on SIGINT or SIGTERM: the listener closes at once, idle
// connections are closed, and the server ends once the last connection has
// written its answer, or when the grace period is over or a second signal
// comes, whichever is first.
#include <string>

#include "apiserver/http/http_server_state.h"

void CHttpServerState::WaitForStopSignal() {
    stopSignals.async_wait([this](boost::system::error_code ec, int) {
        if (ec) {
            return;  // cancelled: the stop is over
        }
        if (stopping) {
            CutStop("at once on a second stop signal");
        } else {
            BeginStop();
        }
    });
}

void CHttpServerState::BeginStop() {
    stopping = true;
    boost::system::error_code ignored;
    acceptor.close(ignored);
    notice("stopping: " + std::to_string(requestsInFlight) + " requests in flight, " +
           std::to_string(connections) + " connections open; answering for up to " +
           std::to_string(limits.stopGrace.count()) + " s");
    registry.StopAll();
    // The last connection may have ended before `stopping` was set, and so
    // not have called for the end.
    if (connections == 0) {
        EndStop();
        return;
    }
    stopGraceTimer.expires_after(limits.stopGrace);
    stopGraceTimer.async_wait([this](boost::system::error_code ec) {
        if (!ec) {
            CutStop("after the grace period");
        }
    });
    WaitForStopSignal();
}

void CHttpServerState::EndStop() {
    if (stopEnded) {
        return;
    }
    stopEnded = true;
    // With nothing left to wait for, the I/O threads run out of work.
    stopGraceTimer.cancel();
    stopSignals.cancel();
    notice("stopped: every request in flight answered");
}

void CHttpServerState::CutStop(const std::string& reason) {
    if (stopEnded) {
        return;
    }
    stopEnded = true;
    notice("stopped " + reason + "; connections cut: " + std::to_string(connections));
    ioContext.stop();
}

void CHttpServerState::ConnectionClosed() {
    if (--connections == 0 && stopping && !stopEnded) {
        boost::asio::post(acceptor.get_executor(), [this] { EndStop(); });
    }
}
