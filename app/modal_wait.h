// A wait on the GUI thread that does not freeze the window: the work runs on
// a worker thread while this thread keeps handling paint and size events;
// user input waits until the work is done, and the busy cursor shows.
#pragma once

#include <functional>

void RunModalWait(const std::function<void()>& work);
