// The reports that an older database kept without their results, judged
// after the upgrade a batch at a time, newest first, while the server
// serves. Where the judging stands is kept in server_settings, so that it
// goes on after a restart; each report is judged in the transaction that
// moves that place past it, so none is counted twice or left out. Reports
// that arrive meanwhile are judged on arrival and are never among these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "apiserver/store/sqlite_statement_cache.h"

struct SJudgingProgress {
    int64_t total = 0;  // reports to judge when the layout was upgraded
    int64_t left = 0;   // not yet judged; 0 when none are
};

// Works on a connection's statements; the caller holds its lock.
class CUnjudgedReports {
  public:
    explicit CUnjudgedReports(CStatementCache& statements)
        : statements(statements), db(statements.Connection()) {}

    // Inside the upgrade's transaction: every stored report is to be judged.
    bool QueueAll();
    bool Read(SJudgingProgress& out);
    // Judges up to `batch` of them in one transaction of its own.
    bool JudgeBatch(size_t batch, SJudgingProgress& out);

  private:
    bool ReadSetting(const char* name, int64_t& value, bool& found);
    bool WriteSetting(const char* name, int64_t value);
    bool Forget();

    CStatementCache& statements;
    sqlite3* const db;
};
