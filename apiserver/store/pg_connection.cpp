/*
 * Wraps a libpq connection: parameters gather as byte strings with type numbers, Run prepares the
 * SQL on first use and executes it by name, and the answer is decoded from binary. Results from
 * Prepared, Run and Exec pass through Failed, which sets the last failure and its message, or
 * clears them on success. Open comes first; opening again drops the old session together with its
 * prepared names.
 */
#include "apiserver/store/pg_connection.h"

#include <libpq-fe.h>

#include <cstring>

namespace {

// PostgreSQL's type numbers (pg_type.oid) of the parameters sent.
constexpr unsigned int kByteaType = 17;
constexpr unsigned int kInt8Type = 20;
constexpr unsigned int kTextType = 25;
constexpr int kBinary = 1;
// A connection attempt that gets no answer ends after this many seconds.
const char kConnectTimeoutSeconds[] = "5";

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// libpq's messages end with a line break; the log wants one line.
std::string OneLine(const char* message) {
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    for (char& c : text) {
        c = c == '\n' ? ' ' : c;
    }
    return text;
}

}  // namespace

// Value and type are added as a pair, so the two vectors stay the same length; Prepared sends the
// types and Run the values.
CPgParams& CPgParams::Bytes(const std::string& value) {
    values.push_back(value);
    types.push_back(kByteaType);
    return *this;
}

CPgParams& CPgParams::Text(const std::string& value) {
    values.push_back(value);
    types.push_back(kTextType);
    return *this;
}

CPgParams& CPgParams::Int(int64_t value) {
    // Network byte order, as the binary format of int8 is.
    std::string bytes(8, '\0');
    const uint64_t bits = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        // The highest byte goes first: 258 becomes six zero bytes, then 1 and 2.
        bytes[static_cast<size_t>(i)] = static_cast<char>((bits >> (56 - 8 * i)) & 0xFF);
    }
    values.push_back(bytes);
    types.push_back(kInt8Type);
    return *this;
}

int CPgResult::Rows() const {
    return result ? PQntuples(result.get()) : 0;
}

// An answer without a result reads as NULL, which lets Int and Bytes rely on this check before
// touching the result.
bool CPgResult::IsNull(int row, int column) const {
    return !result || PQgetisnull(result.get(), row, column) != 0;
}

int64_t CPgResult::Int(int row, int column) const {
    // Any width but 8 bytes gives 0 as well, so a column sent as int4 reads as 0 unless the
    // statement casts it.
    if (IsNull(row, column) || PQgetlength(result.get(), row, column) != 8) {
        return 0;
    }
    const unsigned char* bytes =
        reinterpret_cast<const unsigned char*>(PQgetvalue(result.get(), row, column));
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits = (bits << 8) | bytes[i];
    }
    return static_cast<int64_t>(bits);
}

std::string CPgResult::Bytes(int row, int column) const {
    if (IsNull(row, column)) {
        return std::string();
    }
    // The length is passed because bytea may contain zero bytes, which would end a C string early.
    return std::string(PQgetvalue(result.get(), row, column),
                       static_cast<size_t>(PQgetlength(result.get(), row, column)));
}

CPgConnection::~CPgConnection() {
    PQfinish(conn);
}

bool CPgConnection::Open(const std::string& uri) {
    // PQfinish accepts null, so this also serves the first Open. Prepared statements live in the
    // server's session, so their names must be forgotten with it.
    PQfinish(conn);
    prepared.clear();
    // The URI comes last, so that what it says wins over these defaults.
    const char* const keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* const values[] = {kConnectTimeoutSeconds, "gloamtest-apiserver", uri.c_str(),
                                  nullptr};
    // The last argument lets libpq expand `dbname` as a URI or connection string. A failed attempt
    // keeps its `conn`, which the next Open or the destructor frees.
    conn = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        lastFailure = EPgFailure::kUnavailable;
        lastError = "cannot connect to PostgreSQL: " + OneLine(PQerrorMessage(conn));
        return false;
    }
    lastFailure = EPgFailure::kNone;
    lastError.clear();
    return true;
}

bool CPgConnection::Usable() const {
    return conn != nullptr && PQstatus(conn) == CONNECTION_OK;
}

// Returns true on failure. Only a finished command or a set of rows counts as success, so a null
// result is a failure too.
bool CPgConnection::Failed(const pg_result* result) {
    const ExecStatusType status = PQresultStatus(result);
    if (result != nullptr && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) {
        lastFailure = EPgFailure::kNone;
        lastError.clear();
        return false;
    }
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // The null check must come before the comparisons: there is no state when libpq itself failed
    // without an answer from the server.
    if (!Usable() || state == nullptr || StartsWith(state, "08") || StartsWith(state, "57P") ||
        StartsWith(state, "53") || std::strcmp(state, "40001") == 0 ||
        std::strcmp(state, "40P01") == 0) {
        // Lost, shutting down, starting, out of connections, or a conflict
        // between transactions: worth another try later.
        lastFailure = EPgFailure::kUnavailable;
    } else if (std::strcmp(state, "23505") == 0) {
        lastFailure = EPgFailure::kTaken;
    } else {
        lastFailure = EPgFailure::kOther;
    }
    lastError = OneLine(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    if (lastError.empty()) {
        lastError = OneLine(PQerrorMessage(conn));
    }
    return true;
}

// The SQL text alone is the key, and the first call fixes the parameter types, so the same text
// must come with the same types later.
const std::string* CPgConnection::Prepared(const char* sql, const CPgParams& params) {
    auto found = prepared.find(sql);
    if (found != prepared.end()) {
        return &found->second;
    }
    // The map only grows until Open clears it, so names run s0, s1, s2 without repeating. A failed
    // prepare adds nothing, and its name is used for the next attempt.
    const std::string name = "s" + std::to_string(prepared.size());
    std::unique_ptr<pg_result, decltype(&PQclear)> result(
        PQprepare(conn, name.c_str(), sql, static_cast<int>(params.types.size()),
                  params.types.data()),
        &PQclear);
    if (Failed(result.get())) {
        return nullptr;
    }
    // The pointer survives later insertions, since an unordered_map does not move its elements,
    // but not the clearing in Open.
    return &prepared.emplace(sql, name).first->second;
}

CPgResult CPgConnection::Run(const char* sql, const CPgParams& params) {
    CPgResult answer;
    if (conn == nullptr) {
        lastFailure = EPgFailure::kUnavailable;
        lastError = "not connected to PostgreSQL";
        return answer;
    }
    const std::string* name = Prepared(sql, params);
    if (name == nullptr) {
        return answer;
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats(params.values.size(), kBinary);
    for (const std::string& value : params.values) {
        // Points into `params` without copying, so `params` must outlive the call below. Binary
        // values need the explicit lengths.
        values.push_back(value.data());
        lengths.push_back(static_cast<int>(value.size()));
    }
    // PQclear is the shared pointer's deleter, so copies of the answer share one result and the
    // last frees it.
    answer.result.reset(PQexecPrepared(conn, name->c_str(), static_cast<int>(values.size()),
                                       values.data(), lengths.data(), formats.data(), kBinary),
                        &PQclear);
    answer.ok = !Failed(answer.result.get());
    return answer;
}

void CPgConnection::RollBack() {
    if (Usable()) {
        // The result bypasses Failed on purpose: a successful rollback would otherwise clear the
        // failure the caller still wants to read.
        PQclear(PQexec(conn, "ROLLBACK"));
    }
}

bool CPgConnection::Exec(const char* sql) {
    if (conn == nullptr) {
        lastFailure = EPgFailure::kUnavailable;
        lastError = "not connected to PostgreSQL";
        return false;
    }
    // PQexec takes several statements in one string, stops at the first that fails and returns
    // only the last result.
    std::unique_ptr<pg_result, decltype(&PQclear)> result(PQexec(conn, sql), &PQclear);
    return !Failed(result.get());
}
