/*
 * Opens and closes the read-only connection under the mutex that Run also takes, so neither can
 * happen in the middle of a read.
 */
#include "apiserver/store/sqlite_reader.h"

bool CSqliteReader::Open(const std::string& path, int busyTimeoutMs, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex);
    statements.Attach(nullptr);
    sqlite3_close(db);
    db = nullptr;
    sqlite3* opened = nullptr;
    if (sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "cannot open database " + path + " for reading: " + sqlite3_errmsg(opened);
        // SQLite usually hands back a handle even when opening fails; it carries the message and
        // must still be closed.
        sqlite3_close(opened);
        return false;
    }
    sqlite3_busy_timeout(opened, busyTimeoutMs);
    db = opened;
    statements.Attach(db);
    return true;
}

void CSqliteReader::Close() {
    std::lock_guard<std::mutex> lock(mutex);
    statements.Attach(nullptr);
    sqlite3_close(db);
    db = nullptr;
}
