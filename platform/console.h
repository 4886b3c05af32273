// The console of a program that prints: a Windows GUI program starts
// without one, so its output would go nowhere when started from cmd or
// PowerShell.
#pragma once

// Sends standard output and standard error to the console of the process
// that started this one, where they are not already redirected (to a file or
// a pipe), and makes the console show UTF-8. Nothing to do elsewhere.
void AttachParentConsole();
