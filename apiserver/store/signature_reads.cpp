/*
 * Feeds a CWhatIfIndex from the signatures table. AddNewSignatures is incremental, starting after
 * the index's last id, while ReadMachines reads the machine counts afresh each time, since those
 * of old signatures can change too.
 */
#include "apiserver/store/signature_reads.h"

#include "apiserver/store/sqlite_statement.h"
#include "webapi/stats_reader.h"

bool CSignatureReads::AddNewSignatures(CWhatIfIndex& index) {
    CStatement stmt(statements,
                    "SELECT signatures.id, signatures.list_id, signatures.gl_version, "
                    "signatures.renderer, signatures.vendor, signatures.platform, "
                    "extension_lists.extensions, "
                    "extension_lists.platform_extensions FROM signatures "
                    "JOIN extension_lists ON extension_lists.id = signatures.list_id "
                    "WHERE signatures.id > ?1 ORDER BY signatures.id");
    // The comparison is strict and the rows come in ascending id, so a read that breaks off midway
    // leaves no gap below the last signature added.
    if (!stmt.Ok() || !stmt.BindInt(1, index.LastId())) {
        lastError = "cannot read the new signatures";
        return false;
    }
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        const int64_t listId = stmt.Int(1);
        const SWhatIfSignature identity{stmt.Bytes(2), stmt.Bytes(3), stmt.Bytes(4), stmt.Bytes(5)};
        // SQLite reads a column only when asked: a known list is not read.
        if (index.HasList(listId)) {
            // The null lists tell the index to use the one it already has under this id.
            index.Add(stmt.Int(0), listId, identity, nullptr, nullptr);
            continue;
        }
        // Checked row by row, because signatures can share a list: the join repeats its text for
        // each of them.
        const std::vector<std::string> extensions = SplitExtensionList(stmt.Bytes(6));
        const std::vector<std::string> platformExtensions = SplitExtensionList(stmt.Bytes(7));
        index.Add(stmt.Int(0), listId, identity, &extensions, &platformExtensions);
    }
    if (rc != SQLITE_DONE) {
        lastError = "cannot read the new signatures";
        return false;
    }
    return true;
}

// On a failure midway `out` keeps the rows read so far, so use it only on success.
bool CSignatureReads::ReadMachines(std::vector<std::pair<int64_t, int64_t>>& out) {
    out.clear();
    CStatement stmt(statements, "SELECT id, machines FROM signatures WHERE machines > 0");
    if (!stmt.Ok()) {
        lastError = "cannot read the signatures' machines";
        return false;
    }
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        out.emplace_back(stmt.Int(0), stmt.Int(1));
    }
    if (rc != SQLITE_DONE) {
        lastError = "cannot read the signatures' machines";
        return false;
    }
    return true;
}
