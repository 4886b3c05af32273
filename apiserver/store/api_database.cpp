/*
 * Keeps the server's data in SQLite: it creates or upgrades the tables, then stores and finds
 * applications, accounts, sign-in places, reports and the figures drawn from them. Create or Open
 * must succeed before the other calls. Writes and small lookups use `db` through the `statements`
 * cache under `mutex`, which also guards `lastError`; the larger reads go through OnReader to
 * `reader` and take `mutex` only to leave an error. Report, machine and week queries are left to
 * store classes, which work on whichever cache they are given.
 */
#include "apiserver/store/api_database.h"

#include "apiserver/signin/secure_random.h"
#include "apiserver/store/latest_weeks.h"
#include "apiserver/store/signature_reads.h"
#include "apiserver/store/sqlite_statement.h"
#include "apiserver/store/sqlite_transaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// Waits this long for a lock held by another connection (an administrator
// command running beside the server) before giving up.
constexpr int kBusyTimeoutMs = 5000;

// The tables of layout 1. Upgrade never runs this text, so a change made only here would not reach
// existing files; it needs an addition of its own with a new layout number.
const char kSchema[] =
    "CREATE TABLE applications ("
    "  id INTEGER PRIMARY KEY,"
    "  name TEXT NOT NULL,"
    "  app_key TEXT NOT NULL UNIQUE,"
    "  signing_secret TEXT NOT NULL,"
    "  created_at INTEGER NOT NULL);"
    "CREATE TABLE accounts ("
    "  id INTEGER PRIMARY KEY,"
    "  user_name BLOB NOT NULL UNIQUE,"
    "  password_salt BLOB NOT NULL,"
    "  password_hash BLOB NOT NULL,"
    "  password_iterations INTEGER NOT NULL,"
    "  created_at INTEGER NOT NULL);"
    "CREATE TABLE reports ("
    "  id INTEGER PRIMARY KEY,"
    "  account_id INTEGER NOT NULL REFERENCES accounts(id),"
    "  application_id INTEGER NOT NULL REFERENCES applications(id),"
    "  received_at INTEGER NOT NULL,"
    "  document BLOB NOT NULL);";

// Added in layout 2: the administrator's password, and what the program
// would have shown for each report, with running counts for the summary.
const char kResultsSchema[] =
    "CREATE TABLE admin_password ("
    "  id INTEGER PRIMARY KEY CHECK (id = 1),"
    "  password_salt BLOB NOT NULL,"
    "  password_hash BLOB NOT NULL,"
    "  password_iterations INTEGER NOT NULL);"
    "CREATE TABLE report_results ("
    "  report_id INTEGER PRIMARY KEY REFERENCES reports(id),"
    "  verdict TEXT NOT NULL,"
    "  row_outcomes TEXT NOT NULL,"
    "  renderer BLOB NOT NULL,"
    "  gl_version BLOB NOT NULL);"
    "CREATE TABLE report_counts ("
    "  kind TEXT NOT NULL,"
    "  name BLOB NOT NULL,"
    "  count INTEGER NOT NULL,"
    "  PRIMARY KEY (kind, name)) WITHOUT ROWID;";

// Added in layout 3: the server's own settings (the key of the sign-in
// places, drawn once), and where each account signed in successfully, as
// keyed hashes of account and address with the last time.
const char kSignInPlacesSchema[] =
    "CREATE TABLE server_settings ("
    "  name TEXT PRIMARY KEY,"
    "  value BLOB NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE sign_in_places ("
    "  place TEXT PRIMARY KEY,"
    "  last_sign_in INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE INDEX sign_in_places_by_time ON sign_in_places (last_sign_in);";
// AddSignInPlaces writes the key under this name and ReadSignInPlaceKey looks it up; with another
// name the key in existing files would no longer be found.
const char kSignInPlaceKeyName[] = "sign_in_place_key";
constexpr size_t kSignInPlaceKeyBytes = 32;

// Added in layout 4: the studio page's lists of the most common names read
// from the top of an index instead of sorting every name of a kind.
const char kCountsIndexSchema[] =
    "CREATE INDEX report_counts_by_count ON report_counts (kind, count DESC, name);";

// The first layout of each addition.
constexpr int kFirstSchemaVersion = 1;
// Upgrade applies an addition when the file's version is below its number: a file at version 3 has
// the results and the sign-in places but still lacks the counts index.
constexpr int kResultsSchemaVersion = 2;
constexpr int kSignInPlacesSchemaVersion = 3;
constexpr int kCountsIndexSchemaVersion = 4;
// Added in layout 5: the machines (CMachineStore::Schema).
constexpr int kMachinesSchemaVersion = 5;
// Added in layout 6: the weekly trends (CWeekStore::Schema).
constexpr int kWeeksSchemaVersion = 6;

// The file holds the applications' signing secrets: it and any folder made
// for it are for the owner alone. SQLite gives its journal files the mode
// of the database file.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// Makes the missing folders above `path`, then `path` itself when missing,
// owner-only. False with the reason in `error`.
bool CreateOwnerOnly(const std::string& path, std::string& error) {
    // The search starts at 1 so that the leading slash of an absolute path does not yield an empty
    // folder name. For "/a/b/c.db" it makes "/a", then "/a/b"; folders that exist already keep
    // their mode.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) {
            error = "cannot create the folder " + folder + ": " + std::strerror(errno);
            return false;
        }
    }
    // O_EXCL makes the call create the file or fail with EEXIST, which counts as success: an
    // existing file is neither opened nor changed here. Creating it before SQLite does is what
    // gives it the owner-only mode.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd < 0 && errno != EEXIST) {
        error = "cannot open database " + path + ": " + std::strerror(errno);
        return false;
    }
    if (fd >= 0) {
        close(fd);
    }
    return true;
}

int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace

// sqlite3_close refuses to close a connection that still has prepared statements, so the cache is
// detached from `db` first.
CApiDatabase::~CApiDatabase() {
    reader.Close();
    statements.Attach(nullptr);
    sqlite3_close(db);
}

// Returns a copy made under the lock. With several threads it tells of the latest recorded
// failure, whichever thread's call that was.
std::string CApiDatabase::LastError() const {
    std::lock_guard<std::mutex> lock(mutex);
    return lastError;
}

// Records the message with SQLite's own reason and returns false, so that callers can return its
// result directly. The caller must hold `mutex`, and must call this before anything else runs on
// `db`, because sqlite3_errmsg speaks of the most recent call.
bool CApiDatabase::Fail(const std::string& what) {
    lastError = what;
    if (db) {
        lastError += ": ";
        lastError += sqlite3_errmsg(db);
    }
    return false;
}

bool CApiDatabase::OpenFile(const std::string& path, int flags) {
    statements.Attach(nullptr);
    sqlite3_close(db);
    db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        Fail("cannot open database " + path);
        // SQLite usually hands out a connection even when opening fails. It must be closed, but
        // only after Fail has read the reason from it; the null pointer then keeps the destructor
        // from closing it twice.
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    statements.Attach(db);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // With a write-ahead log a commit is one append and no sync: a killed
    // server loses nothing it acknowledged; a power cut may lose the last
    // moments' reports.
    if (!Exec("PRAGMA foreign_keys = ON") || !Exec("PRAGMA journal_mode = WAL") ||
        !Exec("PRAGMA synchronous = NORMAL")) {
        return Fail("cannot open database " + path);
    }
    return true;
}

bool CApiDatabase::Exec(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The version is a number in the database header that reads 0 until someone sets it, so a new file
// gives 0.
bool CApiDatabase::ReadSchemaVersion(int& version) {
    CStatement stmt(statements, "PRAGMA user_version");
    if (!stmt.Ok() || stmt.Step() != SQLITE_ROW) {
        return false;
    }
    version = static_cast<int>(stmt.Int(0));
    return true;
}

bool CApiDatabase::WriteSchemaVersion() {
    return Exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
}

// The reader is opened only after the layout is complete, so it never meets a file without its
// tables. The lock is held throughout because the helpers write `lastError` and replace `db`.
bool CApiDatabase::Create(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    return CreateLayout(path) && OpenReader(path);
}

bool CApiDatabase::Open(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    return OpenLayout(path) && OpenReader(path);
}

bool CApiDatabase::OpenReader(const std::string& path) {
    return reader.Open(path, kBusyTimeoutMs, lastError);
}

// Can be run again on the same path: a file of the current layout is left as it is, an older one
// is upgraded, an empty one gets all the tables, and anything else is refused unchanged in its
// tables.
bool CApiDatabase::CreateLayout(const std::string& path) {
    if (!CreateOwnerOnly(path, lastError) || !OpenFile(path, SQLITE_OPEN_READWRITE)) {
        return false;
    }
    int version = 0;
    if (!ReadSchemaVersion(version)) {
        return Fail("cannot read " + path);
    }
    if (version == kSchemaVersion) {
        return true;
    }
    if (version >= kFirstSchemaVersion && version < kSchemaVersion) {
        return Upgrade(path, version);
    }
    // Version 0 alone does not prove a new file, since any SQLite database that never set its
    // version reads 0. Only one with nothing in sqlite_master is taken as empty.
    CStatement count(statements, "SELECT count(*) FROM sqlite_master");
    if (version != 0 || !count.Ok() || count.Step() != SQLITE_ROW || count.Int(0) != 0) {
        lastError = path + " holds another database; refusing to change it";
        return false;
    }
    // Nothing is committed until all the tables, the key and the version are written, so a failure
    // half way does not leave a file that passes for a finished one.
    CTransaction transaction(db);
    if (!transaction.Begun() || !Exec(kSchema) || !Exec(kResultsSchema) || !AddSignInPlaces() ||
        !Exec(kCountsIndexSchema) || !Exec(CMachineStore::Schema()) ||
        !Exec(CWeekStore::Schema()) || !Exec(CLatestWeeks::Schema()) || !WriteSchemaVersion() ||
        !transaction.Commit()) {
        return Fail("cannot create the tables in " + path);
    }
    return true;
}

// Unlike CreateLayout this makes neither file nor tables. An empty database, with version 0, is
// refused, and so is one with a version above the current, whose layout this program does not
// know.
bool CApiDatabase::OpenLayout(const std::string& path) {
    if (!OpenFile(path, SQLITE_OPEN_READWRITE)) {
        return false;
    }
    int version = 0;
    if (!ReadSchemaVersion(version)) {
        return Fail("cannot read " + path);
    }
    if (version >= kFirstSchemaVersion && version < kSchemaVersion) {
        return Upgrade(path, version);
    }
    if (version != kSchemaVersion) {
        lastError = path + " is not a database of this server (create one with 'init')";
        return false;
    }
    return true;
}

// Brings a file of any older layout to the current one in a single transaction. Each step is
// guarded by the version that introduced it: from version 3 the machines, the weeks and the counts
// index are added, and the stored results are then counted into machines and weeks. From version 1
// everything is added, and the reports are queued for judging instead of being counted here.
bool CApiDatabase::Upgrade(const std::string& path, int version) {
    CTransaction transaction(db);
    if (!transaction.Begun()) {
        return Fail("cannot upgrade " + path);
    }
    // The machines' and weeks' tables come first: judging the stored
    // reports counts their machines and weeks as at arrival.
    if (version < kMachinesSchemaVersion && !Exec(CMachineStore::Schema())) {
        return Fail("cannot add the machines to " + path);
    }
    if (version < kWeeksSchemaVersion &&
        (!Exec(CWeekStore::Schema()) || !Exec(CLatestWeeks::Schema()))) {
        return Fail("cannot add the weeks to " + path);
    }
    if (version < kResultsSchemaVersion && !Exec(kResultsSchema)) {
        return Fail("cannot add the report results to " + path);
    }
    if (version < kSignInPlacesSchemaVersion && !AddSignInPlaces()) {
        return Fail("cannot add the sign-in places to " + path);
    }
    // In the settings that layout 3 added.
    if (version < kResultsSchemaVersion && !CUnjudgedReports(statements).QueueAll()) {
        return Fail("cannot queue the stored reports of " + path + " for judging");
    }
    // Must follow the results step: coming from layout 1, the indexed table report_counts has only
    // just been made there.
    if (version < kCountsIndexSchemaVersion && !Exec(kCountsIndexSchema)) {
        return Fail("cannot add the index of the report counts to " + path);
    }
    // Reports judged before the machines were kept: their machines are
    // counted from their results now. Those of layout 1 are counted as they
    // are judged.
    if (version >= kResultsSchemaVersion && version < kMachinesSchemaVersion) {
        CMachineStore machines(statements);
        if (!machines.ArriveStored()) {
            lastError = "cannot count the machines in " + path + ": " + machines.LastError();
            return false;
        }
    }
    // Layout 5 comes here too, having machines but no weeks. Layout 1 does not: it has no results
    // to count from, and its reports were queued above.
    if (version >= kResultsSchemaVersion && version < kWeeksSchemaVersion) {
        CWeekStore weeks(statements);
        if (!weeks.ArriveStored()) {
            lastError = "cannot count the weeks in " + path + ": " + weeks.LastError();
            return false;
        }
        if (!CLatestWeeks(statements).CountStored()) {
            return Fail("cannot count the machines' weeks in " + path);
        }
    }
    // The version goes last and in the same transaction. If the upgrade is interrupted, the file
    // keeps its old version and tables, and the next open starts again from there.
    if (!WriteSchemaVersion() || !transaction.Commit()) {
        return Fail("cannot upgrade " + path);
    }
    return true;
}

// Makes the tables of layout 3 and draws the key of the places. Both callers run it inside their
// transaction, so no file ends up with the tables but without the key. Stored places are hashes
// under this key, so replacing it later would make them all unrecognisable.
bool CApiDatabase::AddSignInPlaces() {
    std::string key;
    if (!Exec(kSignInPlacesSchema) || !SecureRandomBytes(kSignInPlaceKeyBytes, key)) {
        return false;
    }
    CStatement stmt(statements, "INSERT INTO server_settings (name, value) VALUES (?1, ?2)");
    return stmt.Ok() && stmt.BindText(1, kSignInPlaceKeyName) && stmt.BindBlob(2, key) &&
           stmt.Step() == SQLITE_DONE;
}

// A missing row is an error here, not an ordinary "not found", because the key is written together
// with its table.
bool CApiDatabase::ReadSignInPlaceKey(std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    CStatement stmt(statements, "SELECT value FROM server_settings WHERE name = ?1");
    if (!stmt.Ok() || !stmt.BindText(1, kSignInPlaceKeyName) || stmt.Step() != SQLITE_ROW) {
        return Fail("cannot read the key of the sign-in places");
    }
    key = stmt.Bytes(0);
    return true;
}

// The bound is inclusive: with `since` 1000 a sign-in at 1000 still counts and one at 999 does
// not. A database error also gives false, and `lastError` is left as it was.
bool CApiDatabase::FindSignInPlace(const std::string& place, int64_t since) {
    std::lock_guard<std::mutex> lock(mutex);
    CStatement stmt(statements,
                    "SELECT 1 FROM sign_in_places WHERE place = ?1 AND last_sign_in >= ?2");
    return stmt.Ok() && stmt.BindText(1, place) && stmt.BindInt(2, since) &&
           stmt.Step() == SQLITE_ROW;
}

// Records the place and then drops outdated ones. The later time wins: if 500 is stored, a call
// with 400 leaves 500. The two statements share no transaction, so when the second fails the place
// is remembered although the result is false.
bool CApiDatabase::RememberSignInPlace(const std::string& place, int64_t at, int64_t forgetBefore) {
    std::lock_guard<std::mutex> lock(mutex);
    CStatement remember(statements,
                        "INSERT INTO sign_in_places (place, last_sign_in) VALUES (?1, ?2) "
                        "ON CONFLICT (place) DO UPDATE SET last_sign_in = "
                        "max(last_sign_in, excluded.last_sign_in)");
    if (!remember.Ok() || !remember.BindText(1, place) || !remember.BindInt(2, at) ||
        remember.Step() != SQLITE_DONE) {
        return Fail("cannot remember the sign-in place");
    }
    // Through the index: only the rows past their time are touched.
    CStatement forget(statements, "DELETE FROM sign_in_places WHERE last_sign_in < ?1");
    // A row exactly at `forgetBefore` stays, which agrees with the inclusive bound in
    // FindSignInPlace.
    if (!forget.Ok() || !forget.BindInt(1, forgetBefore) || forget.Step() != SQLITE_DONE) {
        return Fail("cannot forget the old sign-in places");
    }
    return true;
}

// The fixed id 1, which the table's CHECK demands, makes this the only row: setting a password
// again replaces salt, hash and count together.
bool CApiDatabase::SetAdminPassword(const CPasswordHash& password) {
    std::lock_guard<std::mutex> lock(mutex);
    CStatement stmt(statements,
                    "INSERT OR REPLACE INTO admin_password (id, password_salt, password_hash, "
                    "password_iterations) VALUES (1, ?1, ?2, ?3)");
    if (!stmt.Ok() || !stmt.BindBlob(1, password.salt) || !stmt.BindBlob(2, password.hash) ||
        !stmt.BindInt(3, password.iterations) || stmt.Step() != SQLITE_DONE) {
        return Fail("cannot set the administrator's password");
    }
    return true;
}

// False both when no password was ever set and when the query fails; neither changes `lastError`
// or `password`.
bool CApiDatabase::FindAdminPassword(CPasswordHash& password) {
    std::lock_guard<std::mutex> lock(mutex);
    CStatement stmt(statements,
                    "SELECT password_salt, password_hash, password_iterations "
                    "FROM admin_password WHERE id = 1");
    if (!stmt.Ok() || stmt.Step() != SQLITE_ROW) {
        return false;
    }
    password.salt = stmt.Bytes(0);
    password.hash = stmt.Bytes(1);
    password.iterations = static_cast<int>(stmt.Int(2));
    return true;
}

// The key must be new, as app_key is UNIQUE and a duplicate makes the insert fail. Two
// applications may share a name.
bool CApiDatabase::AddApplication(const std::string& name, const std::string& key,
                                  const std::string& secret) {
    std::lock_guard<std::mutex> lock(mutex);
    CStatement stmt(statements,
                    "INSERT INTO applications (name, app_key, signing_secret, created_at) "
                    "VALUES (?1, ?2, ?3, ?4)");
    if (!stmt.Ok() || !stmt.BindText(1, name) || !stmt.BindText(2, key) ||
        !stmt.BindText(3, secret) || !stmt.BindInt(4, Now()) || stmt.Step() != SQLITE_DONE) {
        return Fail("cannot add the application");
    }
    return true;
}

// UNIQUE on app_key means at most one row can match. On false, whether the key is unknown or the
// query failed, the outputs keep their values.
bool CApiDatabase::FindApplication(const std::string& key, int64_t& applicationId,
                                   std::string& secret) {
    std::lock_guard<std::mutex> lock(mutex);
    CStatement stmt(statements, "SELECT id, signing_secret FROM applications WHERE app_key = ?1");
    if (!stmt.Ok() || !stmt.BindText(1, key) || stmt.Step() != SQLITE_ROW) {
        return false;
    }
    applicationId = stmt.Int(0);
    secret = stmt.Bytes(1);
    return true;
}

// A user name already taken fails on the UNIQUE column. Names are compared byte by byte, so "Ann"
// and "ann" are two accounts. The count is stored beside the hash, because verifying needs the one
// the hash was made with.
bool CApiDatabase::AddAccount(const std::string& userName, const CPasswordHash& password) {
    std::lock_guard<std::mutex> lock(mutex);
    CStatement stmt(statements,
                    "INSERT INTO accounts (user_name, password_salt, password_hash, "
                    "password_iterations, created_at) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!stmt.Ok() || !stmt.BindBlob(1, userName) || !stmt.BindBlob(2, password.salt) ||
        !stmt.BindBlob(3, password.hash) || !stmt.BindInt(4, password.iterations) ||
        !stmt.BindInt(5, Now()) || stmt.Step() != SQLITE_DONE) {
        return Fail("cannot add the account");
    }
    return true;
}

bool CApiDatabase::FindAccount(const std::string& userName, int64_t& accountId,
                               CPasswordHash& password) {
    std::lock_guard<std::mutex> lock(mutex);
    CStatement stmt(statements,
                    "SELECT id, password_salt, password_hash, password_iterations "
                    "FROM accounts WHERE user_name = ?1");
    // Bound as a blob, just as AddAccount stores it: SQLite never treats a text value and a blob
    // as equal, even when their bytes agree.
    if (!stmt.Ok() || !stmt.BindBlob(1, userName) || stmt.Step() != SQLITE_ROW) {
        return false;
    }
    accountId = stmt.Int(0);
    password.salt = stmt.Bytes(1);
    password.hash = stmt.Bytes(2);
    password.iterations = static_cast<int>(stmt.Int(3));
    return true;
}

// Runs `operation` with a report store on the main connection, holding `mutex` all the while. The
// operation must not call a method that takes `mutex`, which cannot be locked twice by one thread.
// The store's message is copied out before the store goes.
template <class Operation>
bool CApiDatabase::OnReports(Operation operation) {
    std::lock_guard<std::mutex> lock(mutex);
    CReportStore reports(statements);
    if (!operation(reports)) {
        lastError = reports.LastError();
        return false;
    }
    return true;
}

// Runs `read` on the reader's connection without holding `mutex`, so a long read does not hold up
// the writers. The callback leaves its message in `error`, not in `lastError`, which needs the
// lock; `what` stands in when there is no message, for example when the reader fails before
// calling it.
template <class Read>
bool CApiDatabase::OnReader(const char* what, Read read) {
    std::string error;
    const bool done = reader.Run(
        [&](CStatementCache& readerStatements) { return read(readerStatements, error); });
    if (!done) {
        std::lock_guard<std::mutex> lock(mutex);
        lastError = error.empty() ? what : error;
    }
    return done;
}

// Adapts OnReader for reads that need only a machine store, passing the store's message on.
template <class Operation>
bool CApiDatabase::OnMachines(Operation operation) {
    return OnReader("cannot read the machines",
                    [&](CStatementCache& readerStatements, std::string& error) {
                        CMachineStore machines(readerStatements);
                        if (!operation(machines)) {
                            error = machines.LastError();
                            return false;
                        }
                        return true;
                    });
}

// The callback takes `mutex` itself through OnReports, so this method must not hold it when
// handing the reports over.
bool CApiDatabase::StoreReports(std::vector<CNewReport>& reports) {
    return reportCommits.Store(reports, [this](std::vector<CNewReport>& batch) {
        return OnReports([&batch](CReportStore& store) { return store.Store(batch); });
    });
}

// Reads on the main connection, so the other calls that need `mutex` wait until the whole list is
// read.
bool CApiDatabase::ListReports(std::vector<CStoredReport>& out) {
    return OnReports([&out](CReportStore& store) { return store.List(out); });
}

// A false result means that the read failed; whether the report exists is left to `found`.
bool CApiDatabase::ReadReport(int64_t reportId, CStoredReport& out, bool& found) {
    return OnReader("cannot read the report",
                    [&](CStatementCache& readerStatements, std::string& error) {
                        CReportStore store(readerStatements);
                        if (!store.ReadOne(reportId, out, found)) {
                            error = store.LastError();
                            return false;
                        }
                        return true;
                    });
}

// The summary and the number of unjudged reports are read in one run of the reader, so that they
// fit together. On false `out` may already be partly filled and should not be used.
bool CApiDatabase::ReadSummary(size_t top, size_t recent, CReportSummary& out,
                               const std::function<void()>& whileReading) {
    return OnReader("cannot read the summary",
                    [&](CStatementCache& readerStatements, std::string& error) {
                        CReportStore store(readerStatements);
                        SJudgingProgress judging;
                        if (!store.ReadSummary(top, recent, out)) {
                            error = store.LastError();
                            return false;
                        }
                        if (!CUnjudgedReports(readerStatements).Read(judging)) {
                            error = "cannot read how many reports are left to judge";
                            return false;
                        }
                        out.unjudged = judging.left;
                        // Called while the read is still open, after both parts succeeded. The
                        // test is needed because calling an empty std::function throws.
                        if (whileReading) {
                            whileReading();
                        }
                        return true;
                    });
}

// Holds `mutex` for one batch only, so other calls can get in between batches; a larger batch
// makes them wait longer.
bool CApiDatabase::JudgeStoredBatch(size_t batch, SJudgingProgress& progress) {
    std::lock_guard<std::mutex> lock(mutex);
    return CUnjudgedReports(statements).JudgeBatch(batch, progress) ||
           Fail("cannot judge the stored reports");
}

bool CApiDatabase::ReadJudgingProgress(SJudgingProgress& progress) {
    std::lock_guard<std::mutex> lock(mutex);
    return CUnjudgedReports(statements).Read(progress) ||
           Fail("cannot read how many reports are left to judge");
}

// Without dates the machine store answers alone. With dates, the machines of the days asked for
// are first collected into `dated` and handed to the same store query, both within one run of the
// reader.
bool CApiDatabase::ReadMachineSummary(size_t top, SMachineSummary& out,
                                      const SSignatureFilter& filter) {
    if (!filter.Dated()) {
        return OnMachines(
            [&](CMachineStore& store) { return store.ReadSummary(top, out, filter); });
    }
    return OnReader("cannot read the machines' weeks", [&](CStatementCache& readerStatements,
                                                           std::string& error) {
        CSignatureMachines dated;
        if (!CLatestWeeks(readerStatements).Read(filter.fromDay, filter.toDay, dated)) {
            // With `error` left empty, OnReader reports its own text about the machines' weeks.
            return false;
        }
        CMachineStore store(readerStatements);
        if (!store.ReadSummary(top, out, filter, &dated)) {
            error = store.LastError();
            return false;
        }
        return true;
    });
}

// The message parameter is unnamed because nothing here fills it: any failure is reported with the
// general text.
bool CApiDatabase::ReadMachinePage(const SSignatureFilter& filter, const SMachineKey& after,
                                   size_t limit, std::vector<SMachineRow>& out) {
    return OnReader("cannot read the machines",
                    [&](CStatementCache& readerStatements, std::string&) {
                        return CMachinePages(readerStatements).Read(filter, after, limit, out);
                    });
}

// Answers from `whatIfIndex`, which is kept between calls and extended with what is new. Its lock
// is held to the end, as one call must not extend the index while another reads it. OnReader may
// take `mutex` meanwhile, so code holding `mutex` must not go on to take `whatIfMutex`.
bool CApiDatabase::AnswerWhatIf(const SWhatIfRules& rules, size_t top, SWhatIfAnswer& out,
                                const SSignatureFilter& filter) {
    // The index is brought up to date and the machines read in one read
    // transaction, so both are of one moment.
    std::lock_guard<std::mutex> indexLock(whatIfMutex);
    std::vector<std::pair<int64_t, int64_t>> machines;
    const bool read = OnReader(
        "cannot read the signatures", [&](CStatementCache& readerStatements, std::string& error) {
            CSignatureReads reads(readerStatements);
            if (!reads.AddNewSignatures(whatIfIndex) || !reads.ReadMachines(machines)) {
                error = reads.LastError();
                return false;
            }
            CSignatureMachines dated;
            if (!filter.Dated()) {
                return true;
            }
            if (!CLatestWeeks(readerStatements).Read(filter.fromDay, filter.toDay, dated)) {
                error = "cannot read the machines' weeks";
                return false;
            }
            // For a dated filter the machines of those days replace the full list read above.
            machines.assign(dated.begin(), dated.end());
            return true;
        });
    if (!read) {
        return false;
    }
    // Computed after the reader's run has ended, so a long calculation does not keep the read
    // transaction open.
    out = whatIfIndex.Answer(rules, filter, machines, top);
    return true;
}

// The store exists only inside the callback, so its message is copied into `error` before it goes.
bool CApiDatabase::ReadTrend(int64_t fromDay, int64_t toDay, STrend& out,
                             const SSignatureFilter& filter) {
    return OnReader("cannot read the weeks",
                    [&](CStatementCache& readerStatements, std::string& error) {
                        CWeekStore weeks(readerStatements);
                        if (!weeks.ReadTrend(fromDay, toDay, filter, out)) {
                            error = weeks.LastError();
                            return false;
                        }
                        return true;
                    });
}
