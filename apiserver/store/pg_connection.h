// One connection to PostgreSQL through libpq, with its statements prepared
// once each. Parameters and answers travel in binary, so that no text
// conversion touches a user name or a document: bytes as bytea, text, and
// 64-bit integers (a statement casts each integer it answers to int8).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

// The parameters of one statement, $1, $2, ... in the order added.
class CPgParams {
  public:
    CPgParams& Bytes(const std::string& value);
    CPgParams& Text(const std::string& value);
    CPgParams& Int(int64_t value);

  private:
    friend class CPgConnection;
    std::vector<std::string> values;
    std::vector<unsigned int> types;
};

// Why a statement failed, as far as its caller must tell.
enum class EPgFailure {
    kNone,
    // The server cannot be reached, is starting or stopping, or has lost the
    // connection; the same statement may succeed later on a new connection.
    kUnavailable,
    // A unique or primary key is already taken.
    kTaken,
    // Anything else: the statement itself is at fault.
    kOther,
};

// A statement's answer: its rows in binary format.
class CPgResult {
  public:
    CPgResult() = default;
    bool Ok() const { return ok; }
    int Rows() const;
    // The column's value as an int8; 0 for NULL.
    int64_t Int(int row, int column) const;
    std::string Bytes(int row, int column) const;
    bool IsNull(int row, int column) const;

  private:
    friend class CPgConnection;
    std::shared_ptr<pg_result> result;
    bool ok = false;
};

class CPgConnection {
  public:
    CPgConnection() = default;
    ~CPgConnection();
    CPgConnection(const CPgConnection&) = delete;
    CPgConnection& operator=(const CPgConnection&) = delete;

    // Connects to the database a libpq URI or connection string names;
    // libpq finds the password in PGPASSFILE or ~/.pgpass. Unless the URI
    // says otherwise, a connection attempt gives up after a few seconds.
    bool Open(const std::string& uri);
    // Whether the connection still works; a pool drops one that does not.
    bool Usable() const;

    CPgResult Run(const char* sql, const CPgParams& params = CPgParams());
    // Runs statements without parameters or answers (a schema, BEGIN).
    bool Exec(const char* sql);
    // Ends the open transaction, keeping the failure that ended it as the
    // last one.
    void RollBack();

    EPgFailure LastFailure() const { return lastFailure; }
    const std::string& LastError() const { return lastError; }

  private:
    // The name of `sql` prepared on this connection; empty when it cannot be.
    const std::string* Prepared(const char* sql, const CPgParams& params);
    bool Failed(const pg_result* result);

    pg_conn* conn = nullptr;
    std::unordered_map<std::string, std::string> prepared;
    EPgFailure lastFailure = EPgFailure::kNone;
    std::string lastError;
};
