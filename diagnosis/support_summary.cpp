/*
 * Builds the summary as one string: the verdict and the three GL strings, each after its heading,
 * then the feature rows, decided again here from the input's flags and indented by a tab, and last
 * the diagnosis's log, unchanged.
 */
#include "diagnosis/support_summary.h"

#include "diagnosis/player_texts.h"
#include "verdict/feature_row_text.h"

std::string FormatSupportSummary(const SDiagnosisInput& input, const SDiagnosis& diagnosis,
                                 const SVerdict& verdict) {
    std::string text = std::string(kVerdictHeading) + verdict.word + "\n";
    text += std::string(kGLVendorHeading) + input.vendor + "\n";
    text += std::string(kGLRendererHeading) + input.renderer + "\n";
    text += std::string(kGLVersionHeading) + input.version + "\n";
    text += std::string(kFeaturesHeading) + "\n";
    for (const SFeatureResult& row : DecideFeatureRows(input.flags)) {
        text += "\t" + FeatureRowLogLine(row.name, row.passes, row.reservations, row.requirements);
    }
    return text + diagnosis.log;
}
