/*
 * Keeps prepared statements by SQL text and lends each to one holder at a time.
 */
#include "apiserver/store/sqlite_statement_cache.h"

// No cached statement may still be on loan here, as its holder points at the statement and flag
// being freed.
void CStatementCache::Attach(sqlite3* connection) {
    for (auto& entry : entries) {
        sqlite3_finalize(entry.second.stmt);
    }
    entries.clear();
    db = connection;
}

sqlite3_stmt* CStatementCache::Acquire(const char* sql, bool*& inUse) {
    inUse = nullptr;
    sqlite3_stmt* stmt = nullptr;
    auto found = entries.find(sql);
    if (found != entries.end() && !found->second.inUse) {
        found->second.inUse = true;
        inUse = &found->second.inUse;
        return found->second.stmt;
    }
    if (!db || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // The kept one is on loan, so this copy stays out of the map and its holder finalizes it.
    if (found != entries.end()) {
        return stmt;
    }
    // Nodes of an unordered_map stay put, so the flag's address holds.
    SEntry& entry = entries[sql];
    entry.stmt = stmt;
    entry.inUse = true;
    inUse = &entry.inUse;
    return stmt;
}
