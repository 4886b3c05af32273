#include "tests/apiserver/older_layouts.h"

#include <sqlite3.h>

namespace {

// What layouts 2 to 6 added, in order.
const char* const kAdded[] = {
    // 2: the results, their running counts and the administrator's password.
    "DROP TABLE report_counts; DROP TABLE report_results; DROP TABLE admin_password;",
    // 3: the server's settings and the sign-in places.
    "DROP TABLE sign_in_places; DROP TABLE server_settings;",
    // 4: the running counts' index.
    "DROP INDEX report_counts_by_count;",
    // 5: the machines.
    "DROP TABLE machines; DROP TABLE signatures; DROP TABLE extension_lists;",
    // 6: the weeks.
    "DROP TABLE week_counts; DROP TABLE week_machines; DROP TABLE latest_weeks;",
};
constexpr int kFirstAdded = 2;

}  // namespace

std::string RewindSql(int layout) {
    static_assert(std::size(kAdded) + kFirstAdded - 1 == CApiDatabase::kSchemaVersion,
                  "each layout's additions are listed");
    std::string sql;
    for (int added = CApiDatabase::kSchemaVersion; added > layout; --added) {
        // The index goes with its table when both are taken away.
        if (added == 4 && layout < kFirstAdded) {
            continue;
        }
        sql += kAdded[added - kFirstAdded];
    }
    return sql + "PRAGMA user_version = " + std::to_string(layout) + ";";
}

bool RewindToLayout(const std::string& path, int layout, std::string& error) {
    sqlite3* db = nullptr;
    const bool done =
        sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(db, RewindSql(layout).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!done) {
        error = "cannot rewind " + path + " to layout " + std::to_string(layout) + ": " +
                sqlite3_errmsg(db);
    }
    sqlite3_close(db);
    return done;
}

bool OpenAndJudgeAll(CApiDatabase& database, const std::string& path, size_t batch,
                     std::string& error) {
    if (!database.Open(path)) {
        error = database.LastError();
        return false;
    }
    SJudgingProgress judging;
    do {
        if (!database.JudgeStoredBatch(batch, judging)) {
            error = database.LastError();
            return false;
        }
    } while (judging.left > 0);
    return true;
}
