/*
 * Fills a server database with generated reports, either in the first layout for an upgrade to
 * work on or in the current one with results and counts already in place. A small set of drivers
 * is judged once by the program's own code into a temporary table, and SQL then multiplies those
 * outcomes over as many reports as asked, so that large databases are cheap to make. The temporary
 * table belongs to one connection, so drivers must be added on the connection that inserts the
 * reports. For machine statistics, one report per signature goes through CApiDatabase first, and
 * SQL then adds the remaining machines and raises the counts to match.
 */
#include "tests/apiserver/generated_reports.h"

#include <sqlite3.h>

#include <ctime>
#include <iterator>
#include <map>
#include <vector>

#include "apiserver/reports/report_results.h"
#include "apiserver/store/api_database.h"
#include "tests/apiserver/first_layout.h"
#include "webapi/stats_reader.h"

namespace {

// These texts go unescaped into JSON, both in C++ and in SQL, so an entry must hold no double
// quote or backslash.
const char* const kVersions[] = {"4.6.0 NVIDIA 535.113.01", "4.5 (Core Profile) Mesa 23.1.2",
                                 "3.3.0 - Build 27.20.100.8681", "2.1 Mesa 10.0",
                                 "1.4.0 - Build 4.14.10.4543"};
const char* const kExtensions[] = {
    "GL_ARB_framebuffer_object GL_EXT_texture_array",
    "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_EXT_framebuffer_object",
    "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_framebuffer_object",
    "",
};
// Each version is paired with each extension list: 5 * 4 = 20 drivers.
constexpr size_t kDrivers = std::size(kVersions) * std::size(kExtensions);

// Report `id` has driver id % kDrivers; its version and renderer names end
// in its id. The same documents in C++ (GeneratedDocument) and SQL.
const char* Version(size_t driver) {
    // The remainder picks the version and the quotient the extensions, so each pair occurs once:
    // driver 7 has version 7 % 5 = 2 and extensions 7 / 5 = 1.
    return kVersions[driver % std::size(kVersions)];
}
const char* Extensions(size_t driver) {
    return kExtensions[driver / std::size(kVersions)];
}
// Needs a row source n with the id in n.i and the driver joined as d. It must yield the same bytes
// as GeneratedDocument, so change the two together.
const char kDocumentSql[] =
    "CAST('{\"glVersion\":\"' || d.version || ' #' || n.i || '\",\"glRenderer\":\"Renderer ' || "
    "n.i || '\",\"glVendor\":\"v\",\"glPlatform\":\"GLX\",\"glExtensions\":\"' || d.extensions "
    "|| '\",\"glPlatformExtensions\":\"\",\"hostName\":\"h\"}' AS BLOB)";

class CConnection {
  public:
    explicit CConnection(const std::string& path) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed too.
        // The null left behind is what Exec checks, and closing null in the destructor does
        // nothing.
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~CConnection() { sqlite3_close(db); }
    // Runs several statements in turn and stops at the first that fails. A transaction left open
    // by such a stop is rolled back when the connection closes. `error` is written only on
    // failure.
    bool Exec(const std::string& sql, std::string& error) {
        if (db && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
            return true;
        }
        error = db ? sqlite3_errmsg(db) : "cannot open the database";
        return false;
    }
    sqlite3* db = nullptr;
};

// An SQL text literal, with inner quotes doubled: it's becomes 'it''s'. The statement is later
// passed as a C string, so the text must hold no zero byte.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return out + "'";
}

// An SQL blob literal, which can carry any byte, zero included: the bytes 0x0a 0xff give x'0aff'.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out = "x'";
    // Unsigned, because a negative char would shift to a negative index into kDigits.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out + "'";
}

// A temporary table of the drivers with what the program makes of them.
bool AddDrivers(CConnection& connection, std::string& error) {
    std::string sql =
        "CREATE TEMP TABLE drivers (k INTEGER PRIMARY KEY, version TEXT, extensions TEXT, "
        "verdict TEXT, rows TEXT);";
    for (size_t k = 0; k < kDrivers; ++k) {
        // Document k stands for all reports whose id leaves remainder k. This holds only as long
        // as the verdict does not depend on the number at the end of the version and renderer
        // names. An unreadable document keeps the default results.
        std::map<std::string, std::string> members;
        CReportResults results;
        if (ReadStatsDocument(GeneratedDocument(static_cast<int64_t>(k)), members)) {
            results = JudgeReport(members);
        }
        sql += "INSERT INTO drivers VALUES (" + std::to_string(k) + ", " + Quoted(Version(k)) +
               ", " + Quoted(Extensions(k)) + ", " + Quoted(results.verdict) + ", " +
               Quoted(results.rowOutcomes) + ");";
    }
    return connection.Exec(sql, error);
}

// Inserts reports `first` to `last` of the generated drivers.
std::string InsertReports(int64_t first, int64_t last) {
    // The recursion emits `first` before it compares with `last`, so one report is inserted even
    // for an empty range; callers must leave the call out when they want none. Account 1 and
    // application 1 are the owners, and report 5 is received at 1700000005.
    return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) +
           " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(last) +
           ") INSERT INTO reports (id, account_id, application_id, received_at, document) "
           "SELECT n.i, 1, 1, 1700000000 + n.i, " +
           kDocumentSql + " FROM n JOIN drivers d ON d.k = n.i % " + std::to_string(kDrivers) + ";";
}

}  // namespace

// Counts everything anew from report_results, in the column order kind, name, count. A row's name
// is its zero-based position followed by its outcome letter: an F in third place counts under
// '2F'. Only the first eight positions are read. The outer n > 0 drops the totals that count(*)
// returns as zero for an empty table.
std::string RecountSql() {
    // Each name as the server binds it: as a blob.
    return "SELECT kind, name, n FROM ("
           "SELECT 'reports' AS kind, x'' AS name, count(*) AS n FROM report_results "
           "UNION ALL SELECT 'failing', x'', count(*) FROM report_results "
           "WHERE verdict != 'unreadable' AND instr(row_outcomes, 'F') > 0 "
           "UNION ALL SELECT 'verdict', CAST(verdict AS BLOB), count(*) FROM report_results "
           "GROUP BY verdict "
           "UNION ALL SELECT 'renderer', renderer, count(*) FROM report_results "
           "WHERE verdict != 'unreadable' GROUP BY renderer "
           "UNION ALL SELECT 'version', gl_version, count(*) FROM report_results "
           "WHERE verdict != 'unreadable' GROUP BY gl_version "
           "UNION ALL SELECT 'row', CAST((p.value - 1) || substr(row_outcomes, p.value, 1) AS "
           "BLOB), count(*) FROM report_results, json_each('[1,2,3,4,5,6,7,8]') p "
           "WHERE p.value <= length(row_outcomes) GROUP BY 2) WHERE n > 0";
}

// Id 27 has driver 27 % 20 = 7, so its version is that of driver 7 followed by " #27". Ids must
// not be negative, since the unsigned remainder here would differ from SQL's.
std::string GeneratedDocument(int64_t id) {
    size_t driver = static_cast<size_t>(id) % kDrivers;
    std::string n = std::to_string(id);
    return std::string("{\"glVersion\":\"") + Version(driver) + " #" + n +
           "\",\"glRenderer\":\"Renderer " + n +
           "\",\"glVendor\":\"v\",\"glPlatform\":\"GLX\",\"glExtensions\":\"" + Extensions(driver) +
           "\",\"glPlatformExtensions\":\"\",\"hostName\":\"h\"}";
}

bool WriteFirstLayoutDatabase(const std::string& path, const SGeneratedOwner& owner,
                              int64_t reports, std::string& error) {
    CConnection connection(path);
    // The tables must not exist yet, or the first step fails. The inserts name no columns, so
    // their values follow the column order of kFirstLayoutSql. With no reports wanted,
    // InsertReports is skipped because it would still add one.
    return connection.Exec(kFirstLayoutSql, error) && AddDrivers(connection, error) &&
           connection.Exec(
               "BEGIN; INSERT INTO applications VALUES (1, 'generated', " + Quoted(owner.appKey) +
                   ", " + Quoted(owner.secret) + ", 0); INSERT INTO accounts VALUES (1, " +
                   Hex(owner.user) + ", " + Hex(owner.password.salt) + ", " +
                   Hex(owner.password.hash) + ", " + std::to_string(owner.password.iterations) +
                   ", 0);" + (reports > 0 ? InsertReports(1, reports) : std::string()) + "COMMIT;",
               error);
}

bool AddJudgedReports(const std::string& path, int64_t reports, std::string& error) {
    CConnection connection(path);
    sqlite3_stmt* last = nullptr;
    // New ids follow the highest one present: after 40 reports the next is 41, and an empty table
    // gives 1.
    int64_t first = 1;
    if (sqlite3_prepare_v2(connection.db, "SELECT coalesce(max(id), 0) + 1 FROM reports", -1, &last,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(last) == SQLITE_ROW) {
        first = sqlite3_column_int64(last, 0);
    }
    // An unfinalized statement would keep sqlite3_close from closing the connection.
    sqlite3_finalize(last);
    // The counts are cleared and rebuilt from all results, older reports included, in the same
    // transaction as the inserts, so no reader sees them apart. The renderer and version blobs
    // must match the names kDocumentSql writes into the documents.
    return AddDrivers(connection, error) &&
           connection.Exec(
               "BEGIN; DELETE FROM report_counts;" + InsertReports(first, first + reports - 1) +
                   "INSERT INTO report_results SELECT r.id, d.verdict, d.rows, "
                   "CAST('Renderer ' || r.id AS BLOB), "
                   "CAST(d.version || ' #' || r.id AS BLOB) FROM reports r "
                   "JOIN drivers d ON d.k = r.id % " +
                   std::to_string(kDrivers) + " WHERE r.id >= " + std::to_string(first) + ";" +
                   "INSERT INTO report_counts (kind, name, count) " + RecountSql() + ";COMMIT;",
               error);
}

namespace {

constexpr int64_t kSignaturesPerList = 4;
constexpr int64_t kGeneratedWeeks = 52;
constexpr size_t kExtensionPool = 400;
constexpr size_t kStoredBatch = 500;
const char* const kVendors[] = {"NVIDIA Corporation", "AMD", "Intel", "Mesa"};

// About 250 of kExtensionPool names, a different choice for each list,
// with the extensions the feature rows look for now and then.
std::string GeneratedExtensionList(int64_t list) {
    // The list number alone seeds the sequence, and unsigned overflow wraps, so a list has the
    // same names on every run.
    uint64_t state = 0x9e3779b97f4a7c15ULL * static_cast<uint64_t>(list + 1);
    std::string names;
    for (size_t n = 0; n < kExtensionPool; ++n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Takes the high bits, as the low bits of such a generator repeat after short periods.
        // Five of eight values pass, about 250 of 400.
        if ((state >> 33) % 8 < 5) {
            names += (names.empty() ? "GL_EXT_generated_" : " GL_EXT_generated_") +
                     std::to_string(n);
        }
    }
    for (size_t tracked = 0; tracked < std::size(kExtensions); ++tracked) {
        // Each bit of the list number switches one entry on: list 5, binary 101, gets entries 0
        // and 2.
        if (((list >> tracked) & 1) && *kExtensions[tracked]) {
            names += std::string(" ") + kExtensions[tracked];
        }
    }
    return names;
}

}  // namespace

// Expects a database without earlier signatures but with account 1 and application 1, at least one
// list, and more machines than lists * 4; the recursion below emits its first machine before it
// compares with the limit.
bool AddGeneratedMachines(const std::string& path, int64_t machines, int64_t lists,
                          std::string& error) {
    CApiDatabase database;
    if (!database.Open(path)) {
        error = database.LastError();
        return false;
    }
    const int64_t signatures = lists * kSignaturesPerList;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    std::vector<CNewReport> batch;
    for (int64_t signature = 0; signature < signatures; ++signature) {
        // Four signatures in a row share extensions, vendor and platform and differ in renderer:
        // signature 5 is in list 1, so it is from AMD on WGL.
        const int64_t list = signature / kSignaturesPerList;
        std::map<std::string, std::string> members = {
            {"glVersion", Version(static_cast<size_t>(signature))},
            {"glRenderer", "Renderer " + std::to_string(signature)},
            {"glVendor", kVendors[list % std::size(kVendors)]},
            {"glPlatform", list % 2 ? "WGL" : "GLX"},
            {"glExtensions", GeneratedExtensionList(list)},
            {"glPlatformExtensions", ""},
            {"hostName", "signature " + std::to_string(signature)},
        };
        CNewReport report;
        report.accountId = 1;
        report.applicationId = 1;
        report.receivedAt = now;
        report.document = "{}";
        report.results = JudgeReport(members);
        batch.push_back(report);
        // The second condition stores the last, partly filled batch: 1200 signatures go in as 500,
        // 500 and 200.
        if (batch.size() == kStoredBatch || signature + 1 == signatures) {
            if (!database.StoreReports(batch)) {
                error = database.LastError();
                return false;
            }
            batch.clear();
        }
    }
    // Machine n beyond the signatures' own is at signature 1 + n % S,
    // reported (n % 52) weeks ago; report and signature ids run alike.
    const std::string s = std::to_string(signatures);
    // With 4 signatures and 10 machines, n runs from 4 to 9, and machine 9 is at signature 1 + 9 %
    // 4 = 2. A week is keyed by the day number of its Monday: day 0 was a Thursday, so day 10, a
    // Sunday, gives 10 - 13 % 7 = 4. The upserts add to counts already there instead of replacing
    // them. "WHERE true" keeps SQLite from reading ON CONFLICT as a join condition. The coalesce
    // keeps signatures without added machines from becoming null.
    const std::string sql =
        "BEGIN;"
        "CREATE TEMP TABLE generated AS WITH RECURSIVE n(i) AS (SELECT " + s +
        " UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " + std::to_string(machines) +
        ") SELECT i, 1 + i % " + s + " AS signature_id, " + std::to_string(now) + " - (i % " +
        std::to_string(kGeneratedWeeks) + ") * 604800 AS received_at FROM n;"
        "INSERT INTO machines (account_id, host_name, report_id, received_at, signature_id) "
        "SELECT 1, CAST('machine ' || i AS BLOB), signature_id, received_at, signature_id "
        "FROM generated;"
        "CREATE TEMP TABLE added (signature_id INTEGER PRIMARY KEY, machines INTEGER);"
        "INSERT INTO added SELECT signature_id, count(*) FROM generated GROUP BY signature_id;"
        "UPDATE signatures SET machines = machines + "
        "coalesce((SELECT machines FROM added WHERE added.signature_id = signatures.id), 0);"
        "INSERT INTO week_counts (week, platform, vendor, verdict, machines, reports) "
        "SELECT received_at / 86400 - (received_at / 86400 + 3) % 7 AS week, "
        "signatures.platform, signatures.vendor, signatures.verdict, count(*), count(*) "
        "FROM generated JOIN signatures ON signatures.id = generated.signature_id WHERE true "
        "GROUP BY week, signatures.platform, signatures.vendor, signatures.verdict "
        "ON CONFLICT (week, platform, vendor, verdict) DO UPDATE SET "
        "machines = machines + excluded.machines, reports = reports + excluded.reports;"
        "INSERT INTO latest_weeks (week, signature_id, machines) "
        "SELECT received_at / 86400 - (received_at / 86400 + 3) % 7 AS week, signature_id, "
        "count(*) FROM generated WHERE true GROUP BY week, signature_id "
        "ON CONFLICT (week, signature_id) DO UPDATE SET machines = machines + excluded.machines;"
        "DROP TABLE generated; DROP TABLE added;"
        "COMMIT;";
    CConnection connection(path);
    return connection.Exec(sql, error);
}
