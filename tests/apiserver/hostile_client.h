// What the tests of hostile clients share: chunked requests written byte by
// byte, the server's memory as /proc reports it, and a small sanitizer
// quarantine so that the memory shows what the server itself holds.
#pragma once

#include <string>

#include "tests/support/reference_server.h"

// A line of the server process's /proc status in KiB, for example "VmRSS"
// (now) or "VmHWM" (the peak); -1 when the process is not found.
long ServerStatusKiB(const CReferenceServer& server, const std::string& field);
// The same for the server that serves the database at `databasePath`.
long ServerStatusKiB(const std::string& databasePath, const std::string& field);

// A POST head announcing a chunked body, with "Connection: close".
std::string ChunkedRequest(const std::string& target, const std::string& authorization);
// `data` as one chunk: its size line, the data and the line end.
std::string Chunk(const std::string& data);

// In the sanitizer build, AddressSanitizer keeps freed memory in a quarantine
// (256 MiB by default) that would count as the server's own. Call before any
// server starts, which inherits it.
void UseSmallSanitizerQuarantine();
// What that small quarantine may add to the server's memory: freed buffers
// it holds count as the server's until they leave it.
// Beside it, the sanitizer's allocator maps fresh memory for each thread
// that allocates, however little, which also counts as the server's.
#ifdef __SANITIZE_ADDRESS__
constexpr long kSanitizerQuarantineKiB = 4 * 1024;
constexpr long kSanitizerThreadCachesKiB = 4 * 1024;
#else
constexpr long kSanitizerQuarantineKiB = 0;
constexpr long kSanitizerThreadCachesKiB = 0;
#endif
