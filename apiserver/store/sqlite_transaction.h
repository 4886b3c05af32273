// A transaction that rolls itself back unless committed.
#pragma once

#include <sqlite3.h>

// Begins a transaction on `db`; one that is not committed by the end of
// the scope, or whose commit fails, is rolled back then, so no early
// return leaves a transaction open. An immediate one takes the write lock
// at once, so that no other connection writes between what it reads and
// what it writes.
class CTransaction {
  public:
    explicit CTransaction(sqlite3* db, bool immediate = false)
        : db(db), open(Exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN")) {}
    ~CTransaction() {
        if (open) {
            Exec("ROLLBACK");
        }
    }
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;

    // False when BEGIN failed: nothing then runs inside a transaction.
    bool Begun() const { return open; }
    // False when there is no transaction or the commit fails; a failed
    // commit is rolled back with the rest.
    bool Commit() {
        if (!open || !Exec("COMMIT")) {
            return false;
        }
        open = false;
        return true;
    }

  private:
    bool Exec(const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    sqlite3* const db;
    bool open;
};
