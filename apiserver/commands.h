// The server's commands; each returns the process exit code and writes its
// errors to standard error.
#pragma once

#include "apiserver/server_options.h"

// Exit codes: 0 success, 1 the command failed, 2 bad command line.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int RunInit(const CServerOptions& options);
int RunAddApplication(const CServerOptions& options);
int RunAddAccount(const CServerOptions& options);
int RunSetAdminPassword(const CServerOptions& options);
int RunListReports(const CServerOptions& options);
int RunServe(const CServerOptions& options);
