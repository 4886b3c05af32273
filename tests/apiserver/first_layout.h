// The server's database as its first layout wrote it: applications,
// accounts and reports only, without results, running counts, the
// administrator's password or the sign-in places. Opening it upgrades it.
#pragma once

inline constexpr char kFirstLayoutSql[] =
    "CREATE TABLE applications (id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
    " app_key TEXT NOT NULL UNIQUE, signing_secret TEXT NOT NULL, created_at INTEGER NOT NULL);"
    "CREATE TABLE accounts (id INTEGER PRIMARY KEY, user_name BLOB NOT NULL UNIQUE,"
    " password_salt BLOB NOT NULL, password_hash BLOB NOT NULL,"
    " password_iterations INTEGER NOT NULL, created_at INTEGER NOT NULL);"
    "CREATE TABLE reports (id INTEGER PRIMARY KEY,"
    " account_id INTEGER NOT NULL REFERENCES accounts(id),"
    " application_id INTEGER NOT NULL REFERENCES applications(id),"
    " received_at INTEGER NOT NULL, document BLOB NOT NULL);"
    "PRAGMA user_version = 1;";
