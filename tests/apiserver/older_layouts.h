// Databases of the server's older layouts, made from one of the current
// layout by taking away what each newer layout added, so that a test can
// store reports through today's code and then check an upgrade.
#pragma once

#include <string>

#include "apiserver/store/api_database.h"

// The SQL that takes away everything that layouts after `layout` added,
// newest first, and sets the layout's number.
std::string RewindSql(int layout);
// Rewinds the database at `path` to `layout` (1 to the current one); false
// with `error`.
bool RewindToLayout(const std::string& path, int layout, std::string& error);
// Opens (and so upgrades) `path` into `database` and judges every report
// left, `batch` at a time, as the server does in the background; false
// with `error`.
bool OpenAndJudgeAll(CApiDatabase& database, const std::string& path, size_t batch,
                     std::string& error);
