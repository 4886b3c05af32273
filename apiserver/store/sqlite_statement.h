// A prepared SQLite statement that finalizes itself.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "apiserver/store/sqlite_statement_cache.h"

// A prepared statement that finalizes itself, or one borrowed from the
// connection's cache that is reset and unbound when handed back, so that a
// failed step leaves nothing behind for its next use. Bytes are bound as
// blobs so that no text conversion can touch them.
class CStatement {
  public:
    CStatement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    }
    CStatement(CStatementCache& cache, const char* sql) : stmt(cache.Acquire(sql, inUse)) {}
    ~CStatement() {
        if (!inUse) {
            sqlite3_finalize(stmt);
            return;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        *inUse = false;
    }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    bool Ok() const { return stmt != nullptr; }
    bool BindText(int index, const std::string& value) {
        return sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    bool BindBlob(int index, const std::string& value) {
        // A zero-length blob needs a non-null pointer, or SQLite stores NULL.
        return sqlite3_bind_blob(stmt, index, value.empty() ? "" : value.data(),
                                 static_cast<int>(value.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    bool BindInt(int index, int64_t value) {
        return sqlite3_bind_int64(stmt, index, value) == SQLITE_OK;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return sqlite3_step(stmt); }
    std::string Bytes(int column) {
        const void* data = sqlite3_column_blob(stmt, column);
        int size = sqlite3_column_bytes(stmt, column);
        return data ? std::string(static_cast<const char*>(data), size) : std::string();
    }
    int64_t Int(int column) { return sqlite3_column_int64(stmt, column); }

  private:
    // Set while a cached statement is borrowed; null for one owned here.
    bool* inUse = nullptr;
    sqlite3_stmt* stmt = nullptr;
};
