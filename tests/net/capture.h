// Runs a piece of code with standard error and standard output captured, to
// check the HTTP client's diagnostic lines.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct CCaptured {
    std::string err;
    std::string out;
};

template <typename Action>
CCaptured CaptureDiagnostics(Action action) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    action();
    CCaptured captured;
    captured.out = testing::internal::GetCapturedStdout();
    captured.err = testing::internal::GetCapturedStderr();
    return captured;
}
