// The prepared statements of one SQLite connection, kept for its lifetime.
#pragma once

#include <sqlite3.h>

#include <string>
#include <unordered_map>

// Prepares each statement once per connection, keyed by its SQL text, so
// that a query run for every report is parsed and planned only once. Not
// thread-safe: the connection's owner serialises every use, as it does for
// the connection itself.
class CStatementCache {
  public:
    CStatementCache() = default;
    ~CStatementCache() { Attach(nullptr); }
    CStatementCache(const CStatementCache&) = delete;
    CStatementCache& operator=(const CStatementCache&) = delete;

    // Finalizes every kept statement and prepares later ones on `db`
    // (null: none). Runs before the connection closes, which SQLite refuses
    // while statements are left.
    void Attach(sqlite3* db);
    sqlite3* Connection() const { return db; }

    // The kept statement for `sql`, reset and unbound, with `inUse` pointing
    // at its flag, already set; the holder clears it when done. When that
    // statement is already held (the same SQL run inside its own loop) a
    // fresh one is prepared and `inUse` is null: the holder finalizes it.
    // Null when the SQL cannot be prepared.
    sqlite3_stmt* Acquire(const char* sql, bool*& inUse);

  private:
    struct SEntry {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };

    sqlite3* db = nullptr;
    std::unordered_map<std::string, SEntry> entries;
};
