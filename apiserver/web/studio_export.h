// The studio's export, behind its password: the machines (one row each at
// its latest report) and the aggregates the page shows, as CSV or JSON for
// a download, narrowed by the page's filters. The machines are streamed,
// read a page at a time on the reader connection as the client takes them,
// so the export of any number holds one page.
#pragma once

#include <string>
#include <vector>

#include "apiserver/http/http_exchange.h"
#include "apiserver/store/api_database.h"
#include "apiserver/web/studio_filters.h"

constexpr char kStudioExportPath[] = "/studio/export/";

// How many machines each read of the export takes.
constexpr size_t kExportPageRows = 256;

// Links to every export of the view that `filters` shows.
std::string RenderExportLinks(const SStudioFilters& filters);

// The export that `path` names below kStudioExportPath (machines.csv,
// machines.json, summary.csv, summary.json; 404 for any other): the
// machines with their feature rows named `rowNames`, or the verdicts and
// the `top` most common of each list, as the page counts them.
CHttpAnswer StudioExport(CApiDatabase& database, const std::string& path,
                         const SStudioFilters& filters, const std::vector<std::string>& rowNames,
                         size_t top);
