// A private virtual X server for one end-to-end case. Each case drives the
// program with synthetic input and the keyboard focus; on a display of its
// own no other test, run in parallel, can take the focus or the pointer.
#pragma once

#include <sys/types.h>

#include <string>

class CXvfbDisplay {
  public:
    CXvfbDisplay() = default;
    // Stops the server.
    ~CXvfbDisplay();
    CXvfbDisplay(const CXvfbDisplay&) = delete;
    CXvfbDisplay& operator=(const CXvfbDisplay&) = delete;

    // Starts Xvfb on a free display number and waits until it accepts
    // clients. False (with Error()) when it did not come up in time.
    bool Start();
    void Stop();

    const std::string& Name() const { return name; }  // ":N"
    const std::string& Error() const { return error; }

  private:
    pid_t pid = -1;
    std::string name;
    std::string error;
};
