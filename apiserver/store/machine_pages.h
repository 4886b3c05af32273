// The machines one page at a time for the studio's export, each at its
// latest report with its signature, in the order of their key (account,
// host name). A page starts after the last machine of the one before, so
// no read holds more than one page and none skips rows (no OFFSET). Works
// on the connection it is given, inside the caller's transaction.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "apiserver/reports/signature_filter.h"
#include "apiserver/store/sqlite_statement_cache.h"

struct SMachineKey {
    int64_t accountId = std::numeric_limits<int64_t>::min();  // before every machine
    std::string hostName;
};

struct SMachineRow {
    SMachineKey key;
    int64_t receivedAt = 0;
    std::string platform;
    std::string vendor;
    std::string renderer;
    std::string glVersion;
    std::string verdict;
    std::string rowOutcomes;  // kRowPass, kRowConditional or kRowFail per feature row
};

class CMachinePages {
  public:
    explicit CMachinePages(CStatementCache& statements) : statements(statements) {}

    // Up to `limit` machines after `after` that `filter` lets through (its
    // days as the studio's shares take them: the machines whose latest
    // report came in the weeks that overlap them) into `out`; fewer at the
    // end.
    bool Read(const SSignatureFilter& filter, const SMachineKey& after, size_t limit,
              std::vector<SMachineRow>& out);

  private:
    CStatementCache& statements;
};
