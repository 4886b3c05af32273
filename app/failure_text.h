// Plain words for a web API exchange that went wrong, for the login dialog
// and the run log.
#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "net/http_failure.h"

// "host:port" of the base URL, the port always written; the URL itself when
// it does not split.
std::string DescribeServer(const std::string& baseUrl);

// The line under the login fields after a refused sign-in: a wrong password
// (401), an exchange that failed (status 0) or any other answer.
wxString DescribeLoginFailure(int32_t status, EHttpFailure failure, const std::string& baseUrl);

// The sentence after "Error N!" in the log when the report was not taken.
wxString DescribeReportFailure(int32_t status, EHttpFailure failure, const std::string& baseUrl,
                               const CTimeLimits& limits);
