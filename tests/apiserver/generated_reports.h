// Many stored reports at once, written with bulk SQL straight into a
// server's database (a million through the server would take hours): short
// "glStats" documents of a few drivers, each report with a renderer and a GL
// version name of its own.
#pragma once

#include <cstdint>
#include <string>

#include "apiserver/signin/password_hash.h"

// Who the generated reports belong to.
struct SGeneratedOwner {
    std::string appKey = "K";
    std::string secret = "S";
    std::string user = "owner";
    CPasswordHash password;
};

// Creates `path` in the first layout (tests/apiserver/first_layout.h) with
// `owner`'s application and account and reports 1 to `reports`. False with
// `error`.
bool WriteFirstLayoutDatabase(const std::string& path, const SGeneratedOwner& owner,
                              int64_t reports, std::string& error);

// Adds reports after the last one to the current layout's database at
// `path` (made by the server's "init", with application and account 1),
// with their results; the running counts are recounted from all results
// (RecountSql), so the missing extensions are left out.
bool AddJudgedReports(const std::string& path, int64_t reports, std::string& error);

// A query of every running count but the missing extensions' (kind, name,
// n), worked out from the stored results.
std::string RecountSql();

// The document of generated report `id`, as stored.
std::string GeneratedDocument(int64_t id);

// Adds `machines` machines with `lists` distinct extension lists to the
// current layout's database at `path` (made by "init", with application and
// account 1): four signatures per list (renderer names of their own, a few
// GL versions, vendors and both platforms), each stored as a report through
// the server's own arrival bookkeeping, then the rest of the machines with
// bulk SQL at those signatures, one report each spread over the last 52
// weeks. False with `error`.
bool AddGeneratedMachines(const std::string& path, int64_t machines, int64_t lists,
                          std::string& error);
