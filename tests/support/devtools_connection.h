// One WebSocket connection to a browser's DevTools endpoint: commands sent
// with their own ids and their answers awaited, the events that come in
// between kept in order for whoever waits for them. Every wait is bounded;
// Boost stays out of this header.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/json_tree.h"

struct SDevToolsEvent {
    std::string method;
    std::string sessionId;  // empty for the browser's own events
    SJsonValue params;
};

class CDevToolsConnection {
  public:
    CDevToolsConnection();
    ~CDevToolsConnection();
    CDevToolsConnection(const CDevToolsConnection&) = delete;
    CDevToolsConnection& operator=(const CDevToolsConnection&) = delete;

    // Connects to `url` ("ws://127.0.0.1:PORT/devtools/browser/..."); false
    // with `error` when it cannot within `timeoutMs`.
    bool Open(const std::string& url, int timeoutMs, std::string& error);
    // Sends `method` with `params` (a JSON object's text) to the target of
    // `sessionId` (the browser when empty) and waits for its answer; false
    // with `error` when the browser refuses it or does not answer in time.
    bool Call(const std::string& method, const std::string& params, const std::string& sessionId,
              int timeoutMs, SJsonValue& result, std::string& error);
    // Takes the first event, kept or coming, for which `match` holds; false
    // when none comes within `timeoutMs`.
    bool WaitForEvent(const std::function<bool(const SDevToolsEvent&)>& match, int timeoutMs,
                      SDevToolsEvent& event);
    // The events received and not taken yet, oldest first.
    std::deque<SDevToolsEvent>& Events() { return events; }

  private:
    struct SSocket;
    // Reads one message until `deadlineMs` (steady clock); keeps an event,
    // returns an answer's id in `answerId` (-1 for an event).
    bool ReceiveOne(int64_t deadlineMs, long& answerId, SJsonValue& message, std::string& error);

    std::unique_ptr<SSocket> socket;
    std::deque<SDevToolsEvent> events;
    long lastId = 0;
};
