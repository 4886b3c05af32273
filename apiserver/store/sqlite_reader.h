// A read-only SQLite connection of its own, for reads that may take a while
// (the studio page's summary).
#pragma once

#include <sqlite3.h>

#include <mutex>
#include <string>

#include "apiserver/store/sqlite_statement_cache.h"
#include "apiserver/store/sqlite_transaction.h"

// Reads under a lock and with statements of its own, never under the
// writer's: with the write-ahead log a read sees the last commit before it
// began and neither waits for nor holds up a writer.
class CSqliteReader {
  public:
    CSqliteReader() = default;
    ~CSqliteReader() { Close(); }
    CSqliteReader(const CSqliteReader&) = delete;
    CSqliteReader& operator=(const CSqliteReader&) = delete;

    // Opens `path`, a database in write-ahead-log mode, for reading; false
    // with the reason in `error`.
    bool Open(const std::string& path, int busyTimeoutMs, std::string& error);
    void Close();

    // Runs `read(statements)` in one read transaction, so that all it reads
    // is of one moment; false when it fails or the connection is closed.
    template <class Read>
    bool Run(Read read) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!db) {
            return false;
        }
        CTransaction transaction(db);
        return transaction.Begun() && read(statements) && transaction.Commit();
    }

  private:
    sqlite3* db = nullptr;
    // Used under `mutex` like `db`.
    CStatementCache statements;
    std::mutex mutex;
};
