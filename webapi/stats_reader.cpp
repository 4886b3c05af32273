#include "webapi/stats_reader.h"

#include "util/flat_json.h"
#include "webapi/stats_document.h"

bool ReadStatsDocument(const std::string& text, std::map<std::string, std::string>& out) {
    out.clear();
    CJsonMembers members;
    if (!ReadFlatJsonObject(text, members)) {
        return false;
    }
    out.insert(members.begin(), members.end());
    for (const char* member : kStatsMembers) {
        if (out.count(member) == 0) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> SplitExtensionList(const std::string& list) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(kStatsExtensionSeparator, start);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (end > start) {
            names.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}
