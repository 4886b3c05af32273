/*
 * Answers the studio's requests: the summary page, the pages of single reports and the exports,
 * all behind one password. Handle settles the method and the password first and only then looks at
 * the path, so a request that is not signed in learns nothing about which reports exist. For the
 * summary page it reads the filters and the what-if form from one query, asks the database for the
 * figures and hands them to the renderers. Finished pages leave through StudioAnswer, which adds
 * the headers the browser must follow.
 */
#include "apiserver/web/studio_service.h"

#include <cstring>

#include "apiserver/reports/report_results.h"
#include "apiserver/signin/basic_auth.h"
#include "apiserver/web/api_service.h"
#include "apiserver/web/report_page.h"
#include "apiserver/web/studio_export.h"
#include "apiserver/web/studio_filters.h"
#include "apiserver/web/studio_page.h"
#include "apiserver/web/trend_chart.h"
#include "apiserver/web/what_if_form.h"

namespace {

const char kStudioRealm[] = "studio";

// The browser asks for a password only when a 401 carries WWW-Authenticate; the charset tells it
// to send the text as UTF-8.
CHttpAnswer AskForPassword() {
    CHttpAnswer answer = TextAnswer(401, "the studio page needs the administrator's password");
    answer.headers.emplace_back("WWW-Authenticate",
                                "Basic realm=\"gloamtest studio\", charset=\"UTF-8\"");
    return answer;
}

}  // namespace

CStudioService::CStudioService(CApiDatabase& database, CPasswordChecks& passwords)
    : database(database), passwords(passwords) {}

bool CStudioService::Serves(const std::string& path) {
    // The main page is matched whole, with or without its last character. The other two are prefix
    // tests, so an unknown name below them is taken here and refused later, after the password.
    std::string page = kStudioPath;
    return path == page || path == page.substr(0, page.size() - 1) ||
           path.compare(0, std::strlen(kStudioReportsPath), kStudioReportsPath) == 0 ||
           path.compare(0, std::strlen(kStudioExportPath), kStudioExportPath) == 0;
}

CHttpAnswer CStudioService::Handle(const CHttpRequest& request) {
    if (request.method != "GET") {
        CHttpAnswer answer = TextAnswer(405, "method not allowed");
        answer.headers.emplace_back("Allow", "GET");
        return answer;
    }
    // Only the existence matters here: without a stored password no sign-in could succeed, so the
    // page is off instead of asking for one.
    CPasswordHash unused;
    if (!database.FindAdminPassword(unused)) {
        return TextAnswer(404,
                          "the studio page is off until its password is set "
                          "(gloamtest-apiserver set-admin-password)");
    }
    std::string user;
    std::string password;
    if (!ParseBasicAuthorization(request.authorization, user, password)) {
        return AskForPassword();
    }
    // Any user name will do: the page has one password.
    auto lookup = [this](const std::string&, int64_t& id, CPasswordHash& stored) {
        id = 0;
        return database.FindAdminPassword(stored);
    };
    int64_t ignored = 0;
    int64_t retryAfter = 0;
    // The name is passed empty, so what was typed as the user plays no part in the check.
    EPasswordCheck check = passwords.Check(kStudioRealm, "", password, request.clientAddress,
                                           lookup, ignored, retryAfter);
    if (check == EPasswordCheck::kRefused) {
        return AskForPassword();
    }
    if (check != EPasswordCheck::kAccepted) {
        return RefusedSignIn(check, retryAfter);
    }
    static const std::vector<std::string> rowNames = FeatureRowNames();
    const std::string path = TargetPath(request.target);
    if (path.compare(0, std::strlen(kStudioReportsPath), kStudioReportsPath) == 0) {
        return StudioAnswer(ReportPage(path));
    }
    const std::string query = TargetQuery(request.target);
    SStudioFilters filters = ReadStudioFilters(query);
    if (path.compare(0, std::strlen(kStudioExportPath), kStudioExportPath) == 0) {
        // Uses the page's own filters and kTopCount, so the file matches what is shown. The false
        // keeps the content type that StudioExport chose.
        return StudioAnswer(StudioExport(database, path, filters, rowNames, kTopCount), false);
    }
    SWhatIfForm form = ReadWhatIfForm(query, rowNames.size());
    CReportSummary summary;
    SMachineSummary machines;
    SWhatIfAnswer whatIf;
    STrend trend;
    // Everything is read before any HTML is built, so a failed read gives a 500 and no partial
    // page. ReadSummary gets no filter because the reports beside the shares stay those of every
    // machine.
    if (!database.ReadSummary(kTopCount, kRecentCount, summary) ||
        !database.ReadMachineSummary(kTopCount, machines, filters.signatures) ||
        (form.asked &&
         !database.AnswerWhatIf(form.rules, kTopCount, whatIf, filters.signatures)) ||
        !database.ReadTrend(filters.fromDay, filters.toDay, trend, filters.signatures)) {
        return TextAnswer(500, "the reports could not be read");
    }
    const std::string sections =
        RenderWhatIf(form, whatIf, rowNames, FilterFields(filters)) + RenderTrends(trend);
    const std::string filterForms = RenderFilters(filters) + RenderExportLinks(filters);
    return StudioAnswer(
        TextAnswer(200, RenderStudioPage(summary, machines, rowNames, sections, filterForms)));
}

CHttpAnswer CStudioService::ReportPage(const std::string& path) {
    static const std::vector<std::string> rowNames = FeatureRowNames();
    int64_t id = 0;
    CStoredReport report;
    bool found = false;
    if (!ReportPageId(path, id)) {
        return TextAnswer(404, "no such report");
    }
    // A false return is a failed read, while a false `found` is an id that is not stored: 500 for
    // one, 404 for the other.
    if (!database.ReadReport(id, report, found)) {
        return TextAnswer(500, "the report could not be read");
    }
    if (!found) {
        return TextAnswer(404, "no such report");
    }
    return TextAnswer(200, RenderReportPage(report, rowNames));
}

// Only a 200 becomes HTML, so the error texts of ReportPage keep their plain type while still
// getting the headers. The policy is computed once, as the style it hashes is constant.
CHttpAnswer CStudioService::StudioAnswer(CHttpAnswer answer, bool html) {
    if (answer.status == 200 && html) {
        answer.contentType = "text/html; charset=utf-8";
    }
    // What is behind the password stays out of caches, other pages' frames
    // and Referer headers.
    static const std::string policy = StudioPagePolicy();
    answer.headers.emplace_back("Content-Security-Policy", policy);
    answer.headers.emplace_back("Cache-Control", "no-store");
    answer.headers.emplace_back("Referrer-Policy", "no-referrer");
    return answer;
}
