#include "verdict/feature_row_text.h"

std::string DescribeRequirements(const CRequirementMap& requirements) {
    std::string text;
    for (const auto& entry : requirements) {
        if (!text.empty()) {
            text += ", ";
        }
        text += entry.first + ": " + (entry.second ? "true" : "false");
    }
    return text;
}

std::string FeatureRowLogLine(const std::string& name, bool passes, bool reservations,
                              const CRequirementMap& requirements) {
    if (passes) {
        return name + ": PASS!\n";
    }
    return name + (reservations ? ": PASS? (" : ": FAIL! (") + DescribeRequirements(requirements) +
           ")\n";
}
