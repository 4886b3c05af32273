/*
 * Reads the flat JSON object into a temporary, copies its members to the output map and then
 * checks that the required names arrived.
 */
#include "apiserver/reports/report_document.h"

#include "util/flat_json.h"

bool ParseReportDocument(const std::string& text, std::map<std::string, std::string>& out) {
    out.clear();
    CJsonMembers members;
    if (!ReadFlatJsonObject(text, members)) {
        return false;
    }
    out.insert(members.begin(), members.end());
    for (const char* member : kReportMembers) {
        if (out.count(member) == 0) {
            return false;
        }
    }
    return true;
}
