/*
 * Keeps three linked tables in step: extension lists, signatures that point to a list, and
 * machines that point to a signature. An arriving report is compared with what its machine had
 * before; only when the identity differs is a list or signature looked up or added, and then one
 * machine is moved between the signatures' counts. Summaries add up those counts without reading
 * the machines table. The writes of one arrival belong together, so a failure partway has to be
 * rolled back by the caller's transaction.
 */
#include "apiserver/store/machine_store.h"

#include <algorithm>
#include <map>

#include "apiserver/store/report_store.h"
#include "apiserver/store/sqlite_statement.h"
#include "webapi/stats_reader.h"

namespace {

// The columns read at every arrival and by every summary come before the
// large ones, and a signature's count lives in its short row: counting a
// machine never rewrites an extension list.
const char kMachinesSchema[] =
    "CREATE TABLE extension_lists ("
    "  id INTEGER PRIMARY KEY,"
    "  hash INTEGER NOT NULL,"
    "  extensions BLOB NOT NULL,"
    "  platform_extensions BLOB NOT NULL);"
    "CREATE INDEX extension_lists_by_hash ON extension_lists (hash);"
    "CREATE TABLE signatures ("
    "  id INTEGER PRIMARY KEY,"
    "  machines INTEGER NOT NULL,"
    "  verdict TEXT NOT NULL,"
    "  row_outcomes TEXT NOT NULL,"
    "  missing TEXT NOT NULL,"
    "  list_id INTEGER NOT NULL REFERENCES extension_lists(id),"
    "  gl_version BLOB NOT NULL,"
    "  renderer BLOB NOT NULL,"
    "  vendor BLOB NOT NULL,"
    "  platform BLOB NOT NULL,"
    "  UNIQUE (list_id, gl_version, renderer, vendor, platform));"
    "CREATE TABLE machines ("
    "  account_id INTEGER NOT NULL REFERENCES accounts(id),"
    "  host_name BLOB NOT NULL,"
    "  report_id INTEGER NOT NULL REFERENCES reports(id),"
    "  received_at INTEGER NOT NULL,"
    "  signature_id INTEGER NOT NULL REFERENCES signatures(id),"
    "  PRIMARY KEY (account_id, host_name)) WITHOUT ROWID;";

// Finds a stored extension list among those of the same hash; the lists
// themselves are compared too, so a collision costs only a comparison. The
// value is kept in the database: it must not change between builds, so the
// bytes are read in a fixed order, eight at a time.
uint64_t Mix(uint64_t hash, uint64_t word) {
    // Multiplication carries only towards the high bits, so the shift below folds the high half
    // back into the low one.
    hash ^= word;
    hash *= 0x9e3779b97f4a7c15ULL;
    return hash ^ (hash >> 32);
}

uint64_t HashBytes(uint64_t hash, const std::string& bytes) {
    // The length goes in first because the tail is padded with zeros: without it, "a" and "a"
    // followed by a zero byte would give the same words.
    hash = Mix(hash, bytes.size());
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        uint64_t word = 0;
        for (size_t i = 0; i < 8; ++i) {
            // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over
            // the bytes above it.
            word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        }
        hash = Mix(hash, word);
    }
    uint64_t tail = 0;
    // Takes the last 0 to 7 bytes: 11 bytes give one full word and a tail of 3. For a multiple of
    // 8 the tail is 0 and is still mixed in, which is part of the stored value too.
    for (size_t i = 0; at + i < bytes.size(); ++i) {
        tail |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return Mix(hash, tail);
}

int64_t ListHash(const CReportResults& results) {
    // The hash of the first list seeds the second, so swapping the two lists normally changes the
    // result. The cast to signed is for SQLite's 64-bit integers; equality is unaffected because
    // stored and computed hashes both go through it.
    uint64_t hash = HashBytes(HashBytes(0, results.extensions), results.platformExtensions);
    return static_cast<int64_t>(hash);
}

// Flattens the names into the one text column `missing`, with a space between them; ReadSummary
// takes them apart again with SplitExtensionList.
std::string JoinedMissing(const CReportResults& results) {
    std::string joined;
    for (const std::string& name : results.missingExtensions) {
        joined += (joined.empty() ? "" : " ") + name;
    }
    return joined;
}

// No signature has this id: SQLite's row ids start at 1.
constexpr int64_t kNoSignature = 0;

using CCounts = std::map<std::string, int64_t>;

// Most machines first, then by name; at most `limit` (0: all).
std::vector<SMachineCount> Ranked(const CCounts& counts, size_t limit) {
    std::vector<SMachineCount> ranked;
    for (const auto& [name, machines] : counts) {
        ranked.push_back(SMachineCount{name, machines, 0});
    }
    // The map hands the names over in order and a stable sort keeps that order among equals: a=2,
    // b=5, c=2 with limit 2 gives b, a. The reports stay 0 here until ReadSummary fills them in.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const SMachineCount& a, const SMachineCount& b) {
                         return a.machines > b.machines;
                     });
    if (limit > 0 && ranked.size() > limit) {
        ranked.resize(limit);
    }
    return ranked;
}

}  // namespace

const char* CMachineStore::Schema() {
    return kMachinesSchema;
}

// Returns false so that callers can write `return Fail(...)`. SQLite's message describes the
// latest call on the connection, so call this before any other use of `db`.
bool CMachineStore::Fail(const std::string& what) {
    lastError = what;
    if (db) {
        lastError += ": ";
        lastError += sqlite3_errmsg(db);
    }
    return false;
}

// The index on the hash is not unique, so the query compares both lists as well; two different
// lists with one hash get a row each.
bool CMachineStore::FindOrAddList(const CReportResults& results, int64_t& listId) {
    const int64_t hash = ListHash(results);
    {
        CStatement find(statements,
                        "SELECT id FROM extension_lists WHERE hash = ?1 AND extensions = ?2 "
                        "AND platform_extensions = ?3");
        if (!find.Ok() || !find.BindInt(1, hash) || !find.BindBlob(2, results.extensions) ||
            !find.BindBlob(3, results.platformExtensions)) {
            return false;
        }
        int rc = find.Step();
        if (rc == SQLITE_ROW) {
            listId = find.Int(0);
            return true;
        }
        if (rc != SQLITE_DONE) {
            return false;
        }
    }
    CStatement add(statements,
                   "INSERT INTO extension_lists (hash, extensions, platform_extensions) "
                   "VALUES (?1, ?2, ?3)");
    if (!add.Ok() || !add.BindInt(1, hash) || !add.BindBlob(2, results.extensions) ||
        !add.BindBlob(3, results.platformExtensions) || add.Step() != SQLITE_DONE) {
        return false;
    }
    // Holds the new row's id only until the next insert on this connection, so it is read at once.
    listId = sqlite3_last_insert_rowid(db);
    return true;
}

// Identity is the list with the version, renderer, vendor and platform. Verdict, row outcomes and
// missing names are written only when the row is added; a later report with the same identity gets
// the existing id and leaves them as they are.
bool CMachineStore::FindOrAddSignature(const CReportResults& results, int64_t listId,
                                       int64_t& signatureId) {
    if (listId == 0 && !FindOrAddList(results, listId)) {
        return false;
    }
    // Both statements below number the identity as ?1 to ?5, so they can share this; keep the
    // numbers alike when changing either.
    auto bindIdentity = [&](CStatement& stmt) {
        return stmt.Ok() && stmt.BindInt(1, listId) && stmt.BindBlob(2, results.glVersion) &&
               stmt.BindBlob(3, results.renderer) && stmt.BindBlob(4, results.vendor) &&
               stmt.BindBlob(5, results.platform);
    };
    {
        CStatement find(statements,
                        "SELECT id FROM signatures WHERE list_id = ?1 AND gl_version = ?2 AND "
                        "renderer = ?3 AND vendor = ?4 AND platform = ?5");
        if (!bindIdentity(find)) {
            return false;
        }
        int rc = find.Step();
        if (rc == SQLITE_ROW) {
            signatureId = find.Int(0);
            return true;
        }
        if (rc != SQLITE_DONE) {
            return false;
        }
    }
    // A new signature starts at 0 machines, and MoveMachine adds the first one. Starting at 1
    // would count that machine twice.
    CStatement add(statements,
                   "INSERT INTO signatures (list_id, gl_version, renderer, vendor, platform, "
                   "machines, verdict, row_outcomes, missing) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, ?7, ?8)");
    if (!bindIdentity(add) || !add.BindText(6, results.verdict) ||
        !add.BindText(7, results.rowOutcomes) || !add.BindText(8, JoinedMissing(results)) ||
        add.Step() != SQLITE_DONE) {
        return false;
    }
    signatureId = sqlite3_last_insert_rowid(db);
    return true;
}

// Going from 4 to 9 takes one from row 4 and adds one to row 9; from 0 only the second row exists
// and changes. The two ids must differ: with equal ids the single row would gain a machine, which
// is why Arrive returns before calling this in that case.
bool CMachineStore::MoveMachine(int64_t fromSignature, int64_t toSignature) {
    CStatement stmt(statements,
                    "UPDATE signatures SET machines = machines + "
                    "CASE WHEN id = ?2 THEN 1 ELSE -1 END WHERE id IN (?1, ?2)");
    return stmt.Ok() && stmt.BindInt(1, fromSignature) && stmt.BindInt(2, toSignature) &&
           stmt.Step() == SQLITE_DONE;
}

bool CMachineStore::FindReport(int64_t reportId, SMachineReport& out) {
    CStatement report(statements, "SELECT account_id, received_at FROM reports WHERE id = ?1");
    // A report that does not exist is a failure here too, since only a row is accepted.
    if (!report.Ok() || !report.BindInt(1, reportId) || report.Step() != SQLITE_ROW) {
        return Fail("cannot find the report of a machine");
    }
    out.reportId = reportId;
    out.accountId = report.Int(0);
    out.receivedAt = report.Int(1);
    return true;
}

// Works in three steps: read the machine's present signature, settle the new one, then write the
// machine and adjust the counts. The counts change last and only if the signature did, so that a
// signature's count stays equal to the number of machines pointing to it.
bool CMachineStore::Arrive(const SMachineReport& report, const CReportResults& results) {
    // The machine with its signature's identity in one look-up: most
    // reports are a machine tested again on the same driver, which then
    // needs no signature work at all.
    bool known = false;
    int64_t wasSignature = kNoSignature;
    int64_t listId = 0;
    bool sameIdentity = false;
    {
        CStatement find(statements,
                        "SELECT machines.report_id, machines.signature_id, signatures.list_id, "
                        "extension_lists.hash, signatures.gl_version, signatures.renderer, "
                        "signatures.vendor, signatures.platform, extension_lists.extensions, "
                        "extension_lists.platform_extensions FROM machines "
                        "JOIN signatures ON signatures.id = machines.signature_id "
                        "JOIN extension_lists ON extension_lists.id = signatures.list_id "
                        "WHERE machines.account_id = ?1 AND machines.host_name = ?2");
        if (!find.Ok() || !find.BindInt(1, report.accountId) ||
            !find.BindBlob(2, results.hostName)) {
            return Fail("cannot find the machine");
        }
        int rc = find.Step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            return Fail("cannot find the machine");
        }
        known = rc == SQLITE_ROW;
        // Reports are ordered by id, not by time. An older one is a success with nothing to do;
        // the same id again goes through and writes the same machine row.
        if (known && find.Int(0) > report.reportId) {
            return true;
        }
        // SQLite reads a column only when asked: the lists only when their
        // hash matches.
        if (known && find.Int(3) == ListHash(results) &&
            find.Bytes(8) == results.extensions && find.Bytes(9) == results.platformExtensions) {
            // Set even if the rest of the identity differs, as after a driver update that left the
            // extensions alone: FindOrAddSignature then skips the search for the list. It stays 0
            // when the lists differ or the machine is new.
            listId = find.Int(2);
            sameIdentity = find.Bytes(4) == results.glVersion &&
                           find.Bytes(5) == results.renderer && find.Bytes(6) == results.vendor &&
                           find.Bytes(7) == results.platform;
        }
        // Copied out here because the columns can be read only while the statement stands on its
        // row.
        wasSignature = known ? find.Int(1) : kNoSignature;
    }
    // With the same identity the old id simply stays; otherwise FindOrAddSignature overwrites it.
    int64_t signatureId = wasSignature;
    if (!sameIdentity && !FindOrAddSignature(results, listId, signatureId)) {
        return Fail("cannot keep the report's signature");
    }
    // Both texts give ?1 to ?5 the same meaning, so one set of binds serves the update and the
    // insert.
    CStatement keep(statements,
                    known ? "UPDATE machines SET report_id = ?3, received_at = ?4, "
                            "signature_id = ?5 WHERE account_id = ?1 AND host_name = ?2"
                          : "INSERT INTO machines (account_id, host_name, report_id, "
                            "received_at, signature_id) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!keep.Ok() || !keep.BindInt(1, report.accountId) || !keep.BindBlob(2, results.hostName) ||
        !keep.BindInt(3, report.reportId) || !keep.BindInt(4, report.receivedAt) ||
        !keep.BindInt(5, signatureId) || keep.Step() != SQLITE_DONE) {
        return Fail("cannot keep the machine");
    }
    // A new machine has to go on to be counted; a known one under the same signature is counted
    // already.
    if (known && wasSignature == signatureId) {
        return true;
    }
    return MoveMachine(wasSignature, signatureId) || Fail("cannot count the machine");
}

// Replays the reports through Arrive, so the tables end up as live arrivals would have left them.
// The open query reads reports and their results while Arrive writes only to the machine tables,
// so the loop does not disturb its own rows.
bool CMachineStore::ArriveStored() {
    CStatement stmt(statements,
                    "SELECT reports.id, reports.document, reports.account_id, "
                    "reports.received_at FROM reports "
                    "JOIN report_results ON report_results.report_id = reports.id "
                    "WHERE report_results.verdict != ?1 ORDER BY reports.id");
    if (!stmt.Ok() || !stmt.BindText(1, kUnreadableVerdict)) {
        return Fail("cannot read the stored reports");
    }
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        std::map<std::string, std::string> members;
        // A document kept whole but not readable now has no machine.
        const SMachineReport report{stmt.Int(0), stmt.Int(2), stmt.Int(3)};
        if (ReadStatsDocument(stmt.Bytes(1), members) && !Arrive(report, JudgeReport(members))) {
            // Arrive has already set the error text, so Fail is not called over it.
            return false;
        }
    }
    return rc == SQLITE_DONE || Fail("cannot read the stored reports");
}

// A name without a row has a count of 0 and is no failure; only a failed bind or step returns
// false.
bool CMachineStore::ReportCount(const char* kind, const std::string& name, int64_t& count) {
    CStatement stmt(statements, "SELECT count FROM report_counts WHERE kind = ?1 AND name = ?2");
    if (!stmt.Ok() || !stmt.BindText(1, kind) || !stmt.BindBlob(2, name)) {
        return false;
    }
    int rc = stmt.Step();
    count = rc == SQLITE_ROW ? stmt.Int(0) : 0;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Goes through the signatures once, adding each one's machines to the totals as a weight, then
// ranks the names and looks up report counts only for those kept. `out` may be partly filled when
// this returns false.
bool CMachineStore::ReadSummary(size_t top, SMachineSummary& out, const SSignatureFilter& filter,
                                const std::unordered_map<int64_t, int64_t>* dated) {
    out = SMachineSummary();
    // Signatures that no machine carries any longer stay in the table with 0 machines and are left
    // out here.
    static const std::string sql =
        std::string("SELECT machines, verdict, row_outcomes, missing, renderer, gl_version, id "
                    "FROM signatures WHERE machines > 0 AND ") +
        kSignatureFilterSql;
    CStatement stmt(statements, sql.c_str());
    if (!stmt.Ok() || !stmt.BindBlob(1, filter.platform) || !stmt.BindBlob(2, filter.vendor)) {
        return Fail("cannot read the signatures");
    }
    CCounts verdicts, renderers, versions, missing;
    // The position in this string is the column in `out.rows`: 0 for pass, 1 for conditional, 2
    // for fail. Changing the order would swap the columns.
    const std::string outcomes = {kRowPass, kRowConditional, kRowFail};
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        int64_t machines = stmt.Int(0);
        if (dated) {
            // The dated count replaces the stored one: a signature with 12 machines, 3 of them in
            // `dated`, weighs 3. One that is absent is skipped entirely, so it does not raise the
            // number of signatures either.
            auto found = dated->find(stmt.Int(6));
            machines = found == dated->end() ? 0 : found->second;
            if (machines == 0) {
                continue;
            }
        }
        const std::string rows = stmt.Bytes(2);
        out.machines += machines;
        ++out.signatures;
        verdicts[stmt.Bytes(1)] += machines;
        renderers[stmt.Bytes(4)] += machines;
        versions[stmt.Bytes(5)] += machines;
        if (out.rows.size() < rows.size()) {
            // Signatures may hold outcomes of different lengths; the table grows to the longest,
            // and shorter ones add nothing to the extra rows.
            out.rows.resize(rows.size(), std::vector<int64_t>(outcomes.size(), 0));
        }
        for (size_t row = 0; row < rows.size(); ++row) {
            size_t outcome = outcomes.find(rows[row]);
            // A character outside the three outcomes is not counted in any column.
            if (outcome != std::string::npos) {
                out.rows[row][outcome] += machines;
            }
        }
        // A machine counts once as failing however many rows fail, but once under each name its
        // signature misses. Missing names of signatures without a failing row are not counted.
        if (rows.find(kRowFail) != std::string::npos) {
            out.failing += machines;
            for (const std::string& name : SplitExtensionList(stmt.Bytes(3))) {
                missing[name] += machines;
            }
        }
    }
    if (rc != SQLITE_DONE) {
        return Fail("cannot read the signatures");
    }
    // The limit 0 keeps the full list of verdicts, while the others are cut to `top`.
    out.verdicts = Ranked(verdicts, 0);
    out.renderers = Ranked(renderers, top);
    out.glVersions = Ranked(versions, top);
    out.missing = Ranked(missing, top);
    // Pairs each kind in report_counts with the list it belongs to; the pointers let the loop
    // below fill in the reports in place.
    const std::pair<const char*, std::vector<SMachineCount>*> lists[] = {
        {kVerdictCount, &out.verdicts},
        {kRendererCount, &out.renderers},
        {kVersionCount, &out.glVersions},
        {kMissingCount, &out.missing},
    };
    for (const auto& [kind, list] : lists) {
        for (SMachineCount& count : *list) {
            if (!ReportCount(kind, count.name, count.reports)) {
                return Fail("cannot read the report counts");
            }
        }
    }
    return true;
}
