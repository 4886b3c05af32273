// The players' machines and their signatures, kept up to date as each report
// arrives, so that the studio's shares count machines rather than reports
// without reading every report. A machine is a player account with a host
// name, seen at its latest report. A signature is what a driver said (GL
// version, renderer, vendor, platform, extension lists) with what the
// program decided from it, kept once with the number of machines whose
// latest report carries it. The extension lists, most of a report's bytes,
// are kept once each on their own: drivers repeat them under many renderer
// names. Works on the connection of CApiDatabase, under its lock.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "apiserver/reports/report_results.h"
#include "apiserver/reports/signature_filter.h"
#include "apiserver/store/sqlite_statement_cache.h"

// A name with the machines counted under it and the reports beside them.
struct SMachineCount {
    std::string name;
    int64_t machines = 0;
    int64_t reports = 0;
};

// The machines at a glance, read from the signatures.
struct SMachineSummary {
    int64_t machines = 0;
    int64_t failing = 0;     // machines with a failing feature row
    int64_t signatures = 0;  // distinct signatures among the machines
    std::vector<SMachineCount> verdicts;     // every verdict seen, most machines first
    std::vector<std::vector<int64_t>> rows;  // per feature row: machines pass, conditional, fail
    std::vector<SMachineCount> renderers;    // most machines first
    std::vector<SMachineCount> glVersions;   // most machines first
    std::vector<SMachineCount> missing;      // extensions missing among failing machines
};

// A stored report as a machine sees it: which report, whose, and when.
struct SMachineReport {
    int64_t reportId = 0;
    int64_t accountId = 0;
    int64_t receivedAt = 0;
};

class CMachineStore {
  public:
    explicit CMachineStore(CStatementCache& statements)
        : statements(statements), db(statements.Connection()) {}

    // The tables, for a new database or an upgrade.
    static const char* Schema();

    // Keeps the machine of the stored `report` at its latest report and
    // counts it under that report's signature, inside the caller's
    // transaction. An older report than the machine's latest changes
    // nothing, so reports may arrive in any order.
    bool Arrive(const SMachineReport& report, const CReportResults& results);
    // The account and time of the stored report `reportId`.
    bool FindReport(int64_t reportId, SMachineReport& out);
    // Arrive for every stored report with readable results, oldest first
    // (the upgrade to the layout with machines).
    bool ArriveStored();

    // The summary with the `top` most common renderers, versions and
    // missing extensions, with the reports of each from the running counts,
    // of the machines `filter` lets through; `dated`, when given, holds the
    // machines to count by signature id instead of all of each.
    bool ReadSummary(size_t top, SMachineSummary& out, const SSignatureFilter& filter,
                     const std::unordered_map<int64_t, int64_t>* dated = nullptr);

    const std::string& LastError() const { return lastError; }

  private:
    bool FindOrAddList(const CReportResults& results, int64_t& listId);
    // `listId` is the report's extension list when already known (else 0).
    bool FindOrAddSignature(const CReportResults& results, int64_t listId, int64_t& signatureId);
    // One machine less for `fromSignature` (0 for a new machine),
    // one more for `toSignature`, in one statement.
    bool MoveMachine(int64_t fromSignature, int64_t toSignature);
    bool ReportCount(const char* kind, const std::string& name, int64_t& count);
    bool Fail(const std::string& what);

    CStatementCache& statements;
    sqlite3* const db;
    std::string lastError;
};
