/*
 * Keeps applications, accounts, passwords, sign-in places, reports and their running counts in
 * PostgreSQL. The operations that touch the database pass a lambda to WithConnection, which clears
 * this thread's last error, leases a pooled connection, runs the lambda and turns a connection
 * error into the text that LastError gives. For the Find lookups, false with an empty LastError
 * therefore means that nothing was found. Create or Open has to come first, because they make the
 * pool. Storing reports, making the tables and reading the summary take several statements each
 * and run inside a CPgTransaction.
 */
#include "apiserver/store/pg_database.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>

#include "apiserver/signin/secure_random.h"
#include "apiserver/store/report_counts.h"

namespace {

// A request waits this long for one of the pool's connections before it
// is told to come back later.
constexpr std::chrono::milliseconds kConnectionWait{5000};

// Any number will do as long as every instance takes the same: it keeps
// two `init`s at once from both making the tables.
const char kCreateLock[] = "SELECT pg_advisory_xact_lock(7212026)";

// Tables stand in the order their references need: reports after accounts and applications,
// report_results after reports. Names and strings that may hold arbitrary bytes are bytea, since
// PostgreSQL's text refuses zero bytes and invalid encodings. The check on admin_password allows a
// single row, and report_counts_by_count matches the filter and order of ReadTop. Nothing here
// says IF NOT EXISTS, so Create must find the schema empty before it runs this. A change of these
// tables needs a new kSchemaVersion.
const char kSchema[] =
    "CREATE TABLE applications ("
    "  id bigserial PRIMARY KEY,"
    "  name text NOT NULL,"
    "  app_key text NOT NULL UNIQUE,"
    "  signing_secret text NOT NULL,"
    "  created_at int8 NOT NULL);"
    "CREATE TABLE accounts ("
    "  id bigserial PRIMARY KEY,"
    "  user_name bytea NOT NULL UNIQUE,"
    "  password_salt bytea NOT NULL,"
    "  password_hash bytea NOT NULL,"
    "  password_iterations int8 NOT NULL,"
    "  created_at int8 NOT NULL);"
    "CREATE TABLE reports ("
    "  id bigserial PRIMARY KEY,"
    "  account_id int8 NOT NULL REFERENCES accounts(id),"
    "  application_id int8 NOT NULL REFERENCES applications(id),"
    "  received_at int8 NOT NULL,"
    "  document bytea NOT NULL);"
    "CREATE TABLE admin_password ("
    "  id int4 PRIMARY KEY CHECK (id = 1),"
    "  password_salt bytea NOT NULL,"
    "  password_hash bytea NOT NULL,"
    "  password_iterations int8 NOT NULL);"
    "CREATE TABLE report_results ("
    "  report_id int8 PRIMARY KEY REFERENCES reports(id),"
    "  verdict text NOT NULL,"
    "  row_outcomes text NOT NULL,"
    "  renderer bytea NOT NULL,"
    "  gl_version bytea NOT NULL);"
    "CREATE TABLE report_counts ("
    "  kind text NOT NULL,"
    "  name bytea NOT NULL,"
    "  count int8 NOT NULL,"
    "  PRIMARY KEY (kind, name));"
    "CREATE INDEX report_counts_by_count ON report_counts (kind, count DESC, name);"
    "CREATE TABLE server_settings ("
    "  name text PRIMARY KEY,"
    "  value bytea NOT NULL);"
    "CREATE TABLE sign_in_places ("
    "  place text PRIMARY KEY,"
    "  last_sign_in int8 NOT NULL);"
    "CREATE INDEX sign_in_places_by_time ON sign_in_places (last_sign_in);";

// Names of rows in server_settings. The layout's value is the version in decimal digits, stored as
// bytes, which ReadLayout parses back.
const char kLayoutName[] = "layout";
const char kSignInPlaceKeyName[] = "sign_in_place_key";
constexpr size_t kSignInPlaceKeyBytes = 32;
// Any negative limit turns into LIMIT NULL in ReadTop and ReadReports, which PostgreSQL takes as
// no limit; 0 would return no rows.
constexpr int64_t kNoLimit = -1;

// Seconds since the Unix epoch by this server's clock, used for the created_at columns. Report and
// sign-in times come from the callers instead.
int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

// Each thread's last failure, as errno is: every request runs on one
// thread, and instances side by side share nothing else.
thread_local std::string threadError;
// Fail sets this together with threadError and WithConnection clears both. They belong to the
// thread and not to one CPgDatabase, so a caller has to read them before its thread starts another
// operation.
thread_local bool threadUnavailable = false;

// A transaction on one connection that rolls itself back unless committed.
class CPgTransaction {
  public:
    // A failed BEGIN leaves `open` false, so callers check Begun before they run statements;
    // without that check each statement would commit by itself.
    explicit CPgTransaction(CPgConnection& connection, const char* begin = "BEGIN")
        : connection(connection), open(connection.Exec(begin)) {}
    // Runs as the lambda returns, before WithConnection's lease ends. The connection thus goes
    // back to the pool outside the transaction, and the next borrower does not inherit its locks
    // or half-made changes.
    ~CPgTransaction() {
        if (open) {
            connection.RollBack();
        }
    }
    CPgTransaction(const CPgTransaction&) = delete;
    CPgTransaction& operator=(const CPgTransaction&) = delete;

    bool Begun() const { return open; }
    // `open` is cleared only once COMMIT has succeeded, so a failed one is still followed by a
    // rollback in the destructor. A second call returns false.
    bool Commit() {
        if (!open || !connection.Exec("COMMIT")) {
            return false;
        }
        open = false;
        return true;
    }

  private:
    CPgConnection& connection;
    bool open;
};

}  // namespace

bool IsPostgresUri(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::string CPgDatabase::LastError() const {
    return threadError;
}

bool CPgDatabase::Unavailable() const {
    return threadUnavailable;
}

// Always returns false, so that a failing operation can record its reason and return in one
// statement. With both texts the message reads "cannot add the account: reason"; with an empty
// `why` the colon is left out.
bool CPgDatabase::Fail(const std::string& what, const std::string& why, bool outOfReach) {
    threadError = why.empty() ? what : what + ": " + why;
    threadUnavailable = outOfReach;
    return false;
}

// Defined in this source file, so only code here can instantiate it. `work` returns true on
// success; on false the connection's own error decides whether this was a failure or an empty
// lookup. The lease lasts until this function returns, so `work` must not keep the connection.
template <class Work>
bool CPgDatabase::WithConnection(const std::string& what, Work work) {
    // Cleared before anything else, since an error left from an earlier call would make an empty
    // lookup look like a failure.
    threadError.clear();
    threadUnavailable = false;
    if (!pool) {
        // A missing pool is not reported as unavailable: trying again would not help until Create
        // or Open has run.
        return Fail(what, "no database is open", false);
    }
    std::string error;
    CPgPool::CLease lease = pool->Acquire(kConnectionWait, error);
    if (!lease) {
        // Covers both a pool that stayed busy for kConnectionWait and a new connection that could
        // not be opened; either may pass, so the request can be tried again.
        return Fail(what, error, true);
    }
    if (!work(*lease)) {
        // An empty error: nothing failed, there was nothing to find.
        return lease->LastError().empty() ? false
                                          : Fail(what, lease->LastError(),
                                                 lease->LastFailure() == EPgFailure::kUnavailable);
    }
    return true;
}

namespace {

// The layout the database holds: 0 when it has none of this server's
// tables, -1 when it holds other tables. False on a failure.
bool ReadLayout(CPgConnection& connection, int64_t& layout) {
    // Counts all tables of the current schema, and among them those named server_settings, which
    // gives 0 or 1. Both counts come from one statement and so from one moment.
    CPgResult tables = connection.Run(
        "SELECT count(*)::int8, (count(*) FILTER (WHERE table_name = 'server_settings'))::int8 "
        "FROM information_schema.tables WHERE table_schema = current_schema()");
    if (!tables.Ok()) {
        return false;
    }
    // A schema with tables starts out as foreign and stays -1 unless a layout row is read below.
    // For example, three tables without server_settings give -1, and so does a server_settings
    // without the layout row.
    layout = tables.Int(0, 0) == 0 ? 0 : -1;
    if (tables.Int(0, 1) == 0) {
        return true;
    }
    CPgResult version = connection.Run("SELECT value FROM server_settings WHERE name = $1",
                                       CPgParams().Text(kLayoutName));
    if (!version.Ok()) {
        return false;
    }
    if (version.Rows() == 1) {
        // The stored bytes "1" become layout 1.
        layout = std::atoll(version.Bytes(0, 0).c_str());
    }
    return true;
}

}  // namespace

// Everything happens in one transaction. PostgreSQL rolls back CREATE TABLE like any other change,
// so a failure halfway leaves no tables behind and Create can be run again.
bool CPgDatabase::Create(const std::string& uri) {
    // Making the pool opens no connection yet; the first lease does. Replacing an earlier pool
    // must not overlap other operations, because their leases point back to the pool they came
    // from.
    pool = std::make_unique<CPgPool>(uri, poolSize);
    int64_t layout = 0;
    const bool made =
        WithConnection("cannot create the tables", [&layout](CPgConnection& connection) {
            CPgTransaction transaction(connection);
            // The lock comes before the layout is read. A second instance waits here until the
            // first has committed, then reads the finished layout; read earlier, it could still be
            // 0 and both would try to make the tables. PostgreSQL frees the lock when the
            // transaction ends.
            if (!transaction.Begun() || !connection.Exec(kCreateLock) ||
                !ReadLayout(connection, layout)) {
                return false;
            }
            if (layout != 0) {
                // A matching layout needs no change, and the commit just ends the transaction and
                // frees the lock. Any other layout returns false without a failed statement, which
                // leaves threadError empty for the check below.
                return layout == kSchemaVersion && transaction.Commit();
            }
            std::string key;
            // The key is made once, together with the tables, so that all instances on this
            // database read the same one.
            if (!connection.Exec(kSchema) || !SecureRandomBytes(kSignInPlaceKeyBytes, key)) {
                return false;
            }
            const char* setting = "INSERT INTO server_settings (name, value) VALUES ($1, $2)";
            const std::string version = std::to_string(kSchemaVersion);
            return connection.Run(setting, CPgParams().Text(kLayoutName).Bytes(version)).Ok() &&
                   connection.Run(setting, CPgParams().Text(kSignInPlaceKeyName).Bytes(key)).Ok() &&
                   transaction.Commit();
        });
    if (!made && threadError.empty()) {
        // The refusal of another layout has no PostgreSQL error to report, so it gets its message
        // here.
        return Fail("the database holds other tables; refusing to change it", "", false);
    }
    return made;
}

// Reads the layout but creates nothing. The pool stays in place even when the database is refused,
// so callers must go by the result.
bool CPgDatabase::Open(const std::string& uri) {
    pool = std::make_unique<CPgPool>(uri, poolSize);
    int64_t layout = 0;
    if (!WithConnection("cannot read the database", [&layout](CPgConnection& connection) {
            return ReadLayout(connection, layout);
        })) {
        return false;
    }
    // Catches an empty schema (0), foreign tables (-1) and a layout of another version alike.
    if (layout != kSchemaVersion) {
        return Fail("the database is not one of this server (create one with 'init')", "", false);
    }
    return true;
}

// app_key is UNIQUE, so a key already in use makes the INSERT fail and LastError tells why.
bool CPgDatabase::AddApplication(const std::string& name, const std::string& key,
                                 const std::string& secret) {
    return WithConnection("cannot add the application", [&](CPgConnection& connection) {
        return connection
            .Run(
                "INSERT INTO applications (name, app_key, signing_secret, created_at) "
                "VALUES ($1, $2, $3, $4)",
                CPgParams().Text(name).Text(key).Text(secret).Int(Now()))
            .Ok();
    });
}

// The outputs are written only when the key is found. As app_key is unique, the query gives no row
// or one.
bool CPgDatabase::FindApplication(const std::string& key, int64_t& applicationId,
                                  std::string& secret) {
    return WithConnection("cannot read the applications", [&](CPgConnection& connection) {
        CPgResult found =
            connection.Run("SELECT id, signing_secret FROM applications WHERE app_key = $1",
                           CPgParams().Text(key));
        if (!found.Ok() || found.Rows() != 1) {
            return false;
        }
        applicationId = found.Int(0, 0);
        secret = found.Bytes(0, 1);
        return true;
    });
}

// The user name is stored and compared as bytes, so "Ann" and "ann" are two accounts. A name
// already taken breaks the UNIQUE rule and is reported as a failure.
bool CPgDatabase::AddAccount(const std::string& userName, const CPasswordHash& password) {
    return WithConnection("cannot add the account", [&](CPgConnection& connection) {
        return connection
            .Run(
                "INSERT INTO accounts (user_name, password_salt, password_hash, "
                "password_iterations, created_at) VALUES ($1, $2, $3, $4, $5)",
                CPgParams()
                    .Bytes(userName)
                    .Bytes(password.salt)
                    .Bytes(password.hash)
                    .Int(password.iterations)
                    .Int(Now()))
            .Ok();
    });
}

// Salt, hash and iteration count come from one row, and a caller needs all three to check a
// password. They stay untouched when the name is unknown.
bool CPgDatabase::FindAccount(const std::string& userName, int64_t& accountId,
                              CPasswordHash& password) {
    return WithConnection("cannot read the accounts", [&](CPgConnection& connection) {
        CPgResult found = connection.Run(
            "SELECT id, password_salt, password_hash, password_iterations "
            "FROM accounts WHERE user_name = $1",
            CPgParams().Bytes(userName));
        if (!found.Ok() || found.Rows() != 1) {
            return false;
        }
        accountId = found.Int(0, 0);
        password.salt = found.Bytes(0, 1);
        password.hash = found.Bytes(0, 2);
        password.iterations = static_cast<int>(found.Int(0, 3));
        return true;
    });
}

// The first call inserts row 1 and later calls overwrite it. One statement replaces all three
// values, so a reader never gets a new hash with an old salt.
bool CPgDatabase::SetAdminPassword(const CPasswordHash& password) {
    return WithConnection("cannot set the administrator's password", [&](CPgConnection&
                                                                             connection) {
        return connection
            .Run(
                "INSERT INTO admin_password (id, password_salt, password_hash, "
                "password_iterations) VALUES (1, $1, $2, $3) ON CONFLICT (id) DO UPDATE SET "
                "password_salt = excluded.password_salt, password_hash = excluded.password_hash, "
                "password_iterations = excluded.password_iterations",
                CPgParams().Bytes(password.salt).Bytes(password.hash).Int(password.iterations))
            .Ok();
    });
}

// False with an empty LastError means that no administrator's password has been set yet.
bool CPgDatabase::FindAdminPassword(CPasswordHash& password) {
    return WithConnection("cannot read the administrator's password",
                          [&](CPgConnection& connection) {
                              CPgResult found = connection.Run(
                                  "SELECT password_salt, password_hash, password_iterations "
                                  "FROM admin_password WHERE id = 1");
                              if (!found.Ok() || found.Rows() != 1) {
                                  return false;
                              }
                              password.salt = found.Bytes(0, 0);
                              password.hash = found.Bytes(0, 1);
                              password.iterations = static_cast<int>(found.Int(0, 2));
                              return true;
                          });
}

// Unlike the lookups, a missing row counts as a failure here, since Create always writes the key.
// The second half runs only after a false result, and an empty threadError then separates the
// missing row from an error already recorded.
bool CPgDatabase::ReadSignInPlaceKey(std::string& key) {
    return WithConnection("cannot read the key of the sign-in places",
                          [&](CPgConnection& connection) {
                              CPgResult found = connection.Run(
                                  "SELECT value FROM server_settings WHERE name = $1",
                                  CPgParams().Text(kSignInPlaceKeyName));
                              if (!found.Ok() || found.Rows() != 1) {
                                  return false;
                              }
                              key = found.Bytes(0, 0);
                              return true;
                          }) ||
           (threadError.empty() &&
            Fail("cannot read the key of the sign-in places", "it is missing", false));
}

// `since` is inclusive: a last sign-in at 100 is found with since 100 but not with 101. Only the
// number of rows matters; the selected 1 is never read.
bool CPgDatabase::FindSignInPlace(const std::string& place, int64_t since) {
    return WithConnection("cannot read the sign-in places", [&](CPgConnection& connection) {
        CPgResult found = connection.Run(
            "SELECT 1::int8 FROM sign_in_places WHERE place = $1 AND last_sign_in >= $2",
            CPgParams().Text(place).Int(since));
        return found.Ok() && found.Rows() == 1;
    });
}

// The time of a place never moves back: with 200 stored, a late call with 150 leaves 200. The
// DELETE then drops places strictly older than `forgetBefore`, which includes the one just written
// if `at` is older too.
bool CPgDatabase::RememberSignInPlace(const std::string& place, int64_t at, int64_t forgetBefore) {
    return WithConnection("cannot remember the sign-in place", [&](CPgConnection& connection) {
        return connection
                   .Run(
                       "INSERT INTO sign_in_places (place, last_sign_in) VALUES ($1, $2) "
                       "ON CONFLICT (place) DO UPDATE SET last_sign_in = "
                       "greatest(sign_in_places.last_sign_in, excluded.last_sign_in)",
                       CPgParams().Text(place).Int(at))
                   .Ok() &&
               connection
                   .Run("DELETE FROM sign_in_places WHERE last_sign_in < $1",
                        CPgParams().Int(forgetBefore))
                   .Ok();
    });
}

// Stores the whole batch or none of it. Each report's new id is written into `reports` along the
// way, so the ids hold only when this returns true; after a rollback no rows stand behind them. An
// empty batch succeeds and changes nothing.
bool CPgDatabase::StoreReports(std::vector<CNewReport>& reports) {
    return WithConnection("cannot store the report", [&](CPgConnection& connection) {
        CPgTransaction transaction(connection);
        if (!transaction.Begun()) {
            return false;
        }
        // The batch's counts are added at the end, each once and in one
        // order: the rows every report touches stay locked for the
        // shortest time, and transactions side by side cannot deadlock.
        std::map<CCountKey, int64_t> counts;
        for (CNewReport& report : reports) {
            CPgResult stored = connection.Run(
                "INSERT INTO reports (account_id, application_id, received_at, document) "
                "VALUES ($1, $2, $3, $4) RETURNING id",
                CPgParams()
                    .Int(report.accountId)
                    .Int(report.applicationId)
                    .Int(report.receivedAt)
                    .Bytes(report.document));
            if (!stored.Ok() || stored.Rows() != 1) {
                return false;
            }
            // RETURNING gives the id in the same round trip, and the results row below needs it as
            // its key.
            report.id = stored.Int(0, 0);
            const CReportResults& results = report.results;
            if (!connection
                     .Run("INSERT INTO report_results (report_id, verdict, row_outcomes, "
                          "renderer, gl_version) VALUES ($1, $2, $3, $4, $5)",
                          CPgParams()
                              .Int(report.id)
                              .Text(results.verdict)
                              .Text(results.rowOutcomes)
                              .Bytes(results.renderer)
                              .Bytes(results.glVersion))
                     .Ok()) {
                return false;
            }
            // CountsOfReport gives each key once, so a report adds at most one to any count, while
            // the map sums over the batch.
            for (const CCountKey& key : CountsOfReport(results)) {
                ++counts[key];
            }
        }
        // The map walks its keys in CCountKey order. Three reports with the same verdict make one
        // statement that adds 3, so a stored 40 becomes 43; a key not seen before starts at its
        // batch count.
        for (const auto& count : counts) {
            if (!connection
                     .Run("INSERT INTO report_counts (kind, name, count) VALUES ($1, $2, $3) "
                          "ON CONFLICT (kind, name) DO UPDATE SET "
                          "count = report_counts.count + excluded.count",
                          CPgParams()
                              .Text(count.first.kind)
                              .Bytes(count.first.name)
                              .Int(count.second))
                     .Ok()) {
                return false;
            }
        }
        return transaction.Commit();
    });
}

// The inner joins leave out a report without a results row, which StoreReports never commits.
// `out` is replaced only after the query succeeded.
bool CPgDatabase::ReadReports(CPgConnection& connection, bool newestFirst, int64_t limit,
                              bool withDocuments, std::vector<CStoredReport>& out) {
    const std::string sql =
        "SELECT reports.id, accounts.user_name, applications.name, reports.received_at, "
        "report_results.verdict, report_results.row_outcomes, report_results.renderer, "
        "report_results.gl_version, " +
        std::string(withDocuments ? "reports.document" : "NULL::bytea") +
        " FROM reports JOIN accounts ON accounts.id = reports.account_id "
        "JOIN applications ON applications.id = reports.application_id "
        "JOIN report_results ON report_results.report_id = reports.id ORDER BY reports.id " +
        (newestFirst ? "DESC" : "ASC") + " LIMIT CASE WHEN $1 < 0 THEN NULL ELSE $1 END";
    CPgResult found = connection.Run(sql.c_str(), CPgParams().Int(limit));
    if (!found.Ok()) {
        return false;
    }
    out.clear();
    for (int row = 0; row < found.Rows(); ++row) {
        CStoredReport report;
        report.id = found.Int(row, 0);
        report.userName = found.Bytes(row, 1);
        report.applicationName = found.Bytes(row, 2);
        report.receivedAt = found.Int(row, 3);
        report.verdict = found.Bytes(row, 4);
        report.rowOutcomes = found.Bytes(row, 5);
        report.renderer = found.Bytes(row, 6);
        report.glVersion = found.Bytes(row, 7);
        report.document = found.Bytes(row, 8);
        out.push_back(report);
    }
    return true;
}

// Oldest first, with every document held in memory at once.
bool CPgDatabase::ListReports(std::vector<CStoredReport>& out) {
    return WithConnection("cannot read the reports", [&](CPgConnection& connection) {
        return ReadReports(connection, false, kNoLimit, true, out);
    });
}

// Equal counts are ordered by name, so a cut-off list does not change between calls on the same
// data: with a and b both at 5 and limit 1, a is returned.
bool CPgDatabase::ReadTop(CPgConnection& connection, const char* kind, int64_t limit,
                          std::vector<CNamedCount>& out) {
    CPgResult found = connection.Run(
        "SELECT name, count FROM report_counts WHERE kind = $1 "
        "ORDER BY count DESC, name LIMIT CASE WHEN $2 < 0 THEN NULL ELSE $2 END",
        CPgParams().Text(kind).Int(limit));
    if (!found.Ok()) {
        return false;
    }
    out.clear();
    for (int row = 0; row < found.Rows(); ++row) {
        out.push_back(CNamedCount{found.Bytes(row, 0), found.Int(row, 1)});
    }
    return true;
}

// `out` is reset before reading and filled step by step, so its contents mean something only when
// this returns true.
bool CPgDatabase::ReadSummary(size_t top, size_t recent, CReportSummary& out) {
    return WithConnection("cannot read the report counts", [&](CPgConnection& connection) {
        // One snapshot for every count and the newest reports.
        CPgTransaction transaction(connection, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        out = CReportSummary();
        std::vector<CNamedCount> totals;
        std::vector<CNamedCount> failing;
        std::vector<CNamedCount> rows;
        const int64_t limit = static_cast<int64_t>(top);
        // The reads stop at the first that fails. The report total and the failing total each have
        // a single row with an empty name, hence the limit of 1.
        if (!transaction.Begun() || !ReadTop(connection, kReportsCount, 1, totals) ||
            !ReadTop(connection, kFailingCount, 1, failing) ||
            !ReadTop(connection, kVerdictCount, kNoLimit, out.verdicts) ||
            !ReadTop(connection, kRowCount, kNoLimit, rows) ||
            !ReadTop(connection, kRendererCount, limit, out.renderers) ||
            !ReadTop(connection, kVersionCount, limit, out.glVersions) ||
            !ReadTop(connection, kMissingCount, limit, out.missing) ||
            !ReadReports(connection, true, static_cast<int64_t>(recent), false, out.recent)) {
            return false;
        }
        // A count's row appears only with the first report that adds to it, so no row means 0.
        out.reports = totals.empty() ? 0 : totals[0].count;
        out.failing = failing.empty() ? 0 : failing[0].count;
        // These come sorted by count and not by row number; AddRowCount puts each in its place
        // whatever the order.
        for (const CNamedCount& row : rows) {
            AddRowCount(row, out.rows);
        }
        return transaction.Commit();
    });
}
