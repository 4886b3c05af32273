// The reads that keep the studio's what-if index (CWhatIfIndex) up to date
// on the reader connection: the signatures added since the index last read,
// and every signature's machines now.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "apiserver/reports/what_if.h"
#include "apiserver/store/sqlite_statement_cache.h"

class CSignatureReads {
  public:
    explicit CSignatureReads(CStatementCache& statements) : statements(statements) {}

    // Adds to `index` the signatures after its last, in order of id; an
    // extension list new to the index is read and split.
    bool AddNewSignatures(CWhatIfIndex& index);
    // Each signature with machines: its id and machines.
    bool ReadMachines(std::vector<std::pair<int64_t, int64_t>>& out);

    const std::string& LastError() const { return lastError; }

  private:
    CStatementCache& statements;
    std::string lastError;
};
