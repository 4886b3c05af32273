// The studio page's route: the administrator's password (its own setting,
// never a player's) over HTTP Basic, then the summary of the stored reports.
#pragma once

#include "apiserver/http/http_exchange.h"
#include "apiserver/signin/password_checks.h"
#include "apiserver/store/api_database.h"

constexpr char kStudioPath[] = "/studio/";

class CStudioService {
  public:
    // How many of each list, and of the newest reports, the page shows.
    static constexpr size_t kTopCount = 10;
    static constexpr size_t kRecentCount = 20;

    CStudioService(CApiDatabase& database, CPasswordChecks& passwords);

    // True for the page's paths ("/studio/", and "/studio" without the
    // slash), its reports' pages (kStudioReportsPath and an id) and its
    // exports (kStudioExportPath).
    static bool Serves(const std::string& path);
    CHttpAnswer Handle(const CHttpRequest& request);

  private:
    // The page of the report whose id ends `path`; 404 for any other.
    CHttpAnswer ReportPage(const std::string& path);
    // `answer` as a studio page under the policy: HTML when it is one and
    // `html` (an export keeps its own type).
    static CHttpAnswer StudioAnswer(CHttpAnswer answer, bool html = true);

    CApiDatabase& database;
    CPasswordChecks& passwords;
};
