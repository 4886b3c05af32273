// The machines by signature and by the week of their latest report, kept as
// each report arrives, so that a range of days narrows the studio's shares
// and what-if to the machines whose latest report was received in the
// weeks that overlap it, as that report found them, without reading the
// machines. Works on the connection it is given, inside the caller's
// transaction.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "apiserver/store/sqlite_statement_cache.h"

// Machines by signature id.
using CSignatureMachines = std::unordered_map<int64_t, int64_t>;

class CLatestWeeks {
  public:
    explicit CLatestWeeks(CStatementCache& statements) : statements(statements) {}

    // The table, for a new database or an upgrade.
    static const char* Schema();

    // Around CMachineStore::Arrive of report `reportId` from `hostName`:
    // Before reads where its machine counted, After moves it to where it
    // counts now.
    bool Before(int64_t reportId, const std::string& hostName);
    bool After();
    // Counts every stored machine (the upgrade to the layout with them).
    bool CountStored();

    // The machines whose latest report is of the weeks that overlap the
    // days `fromDay` to `toDay`, both included.
    bool Read(int64_t fromDay, int64_t toDay, CSignatureMachines& out);

  private:
    struct SPlace {
        bool known = false;
        int64_t week = 0;
        int64_t signatureId = 0;
    };

    bool Find(SPlace& place);
    bool Add(const SPlace& place, int64_t machines);

    CStatementCache& statements;
    int64_t accountId = 0;
    std::string hostName;
    SPlace before;
};
