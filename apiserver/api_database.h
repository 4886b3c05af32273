// The server's SQLite store: applications (key and signing secret), accounts
// (salted password hashes) and the statistics reports. Every statement is
// prepared with bound parameters. One connection, guarded by a mutex, serves
// all request threads.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "apiserver/password_hash.h"

struct sqlite3;

struct CStoredReport {
    int64_t id = 0;
    std::string userName;
    std::string applicationName;
    int64_t receivedAt = 0;  // server clock, seconds since 1970
    std::string document;    // the bytes exactly as the client sent them
};

class CApiDatabase {
  public:
    // The layout this code reads and writes, kept in SQLite's user_version.
    static constexpr int kSchemaVersion = 1;

    CApiDatabase() = default;
    ~CApiDatabase();
    CApiDatabase(const CApiDatabase&) = delete;
    CApiDatabase& operator=(const CApiDatabase&) = delete;

    // Creates the file and the tables; an existing database of this layout
    // is kept as it is. Refuses a file that holds anything else.
    bool Create(const std::string& path);
    // Opens a database made by Create; refuses a missing or foreign file.
    bool Open(const std::string& path);
    // Why the last failed operation failed, for the administrator.
    std::string LastError() const;

    // False (with LastError) when the key is already taken.
    bool AddApplication(const std::string& name, const std::string& key, const std::string& secret);
    // False when the key is unknown.
    bool FindApplication(const std::string& key, int64_t& applicationId, std::string& secret);

    // False (with LastError) when the user name is already taken.
    bool AddAccount(const std::string& userName, const CPasswordHash& password);
    // False when there is no such account.
    bool FindAccount(const std::string& userName, int64_t& accountId, CPasswordHash& password);

    bool StoreReport(int64_t accountId, int64_t applicationId, int64_t receivedAt,
                     const std::string& document, int64_t& reportId);
    bool ListReports(std::vector<CStoredReport>& out);

  private:
    bool OpenFile(const std::string& path, int flags);
    bool Exec(const char* sql);
    bool ReadSchemaVersion(int& version);
    bool Fail(const std::string& what);

    sqlite3* db = nullptr;
    mutable std::mutex mutex;
    std::string lastError;
};
