// The diagnosis the program would give for a stored "glStats" document, by
// the program's own diagnosis library, from what a report carries: the GL
// strings and the extension lists. The program also reads the system's
// adapters and whether the session is a remote one, which a report does not
// carry, so a diagnosis that rests on those is never given here.
#pragma once

#include <map>
#include <string>

#include "diagnosis/diagnosis.h"

// `members` is a parsed "glStats" document (webapi/stats_reader.h).
SDiagnosis DiagnoseReport(const std::map<std::string, std::string>& members);
