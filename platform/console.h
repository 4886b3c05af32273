// The standard streams of a program that prints: a Windows GUI program
// starts without a console, and a GL driver may print on standard output
// (Mesa's warnings about its environment settings do), which would corrupt
// output meant for another program.
#pragma once

// Sends standard output and standard error to the console of the process
// that started this one, where they are not already redirected (to a file or
// a pipe), and makes the console show UTF-8. Nothing to do elsewhere.
void AttachParentConsole();

// While one lives, whatever is written to standard output (by this process
// or a library in it) goes to standard error instead.
class CStandardOutputToError {
  public:
    CStandardOutputToError();
    ~CStandardOutputToError();
    CStandardOutputToError(const CStandardOutputToError&) = delete;
    CStandardOutputToError& operator=(const CStandardOutputToError&) = delete;

  private:
    int saved = -1;  // the real standard output, restored at the end
};
