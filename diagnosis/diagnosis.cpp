/*
 * Turns the collected facts of a test run into a finished SDiagnosis, wording included. Diagnose
 * first decides the feature rows and the preferred adapter, picks the situation from both, and
 * then derives the advice, the link and the reasons from that situation. The log text comes last
 * because it is put together from the fields filled before it. SituationKey stands apart and maps
 * a situation to its fixed key.
 */
#include "diagnosis/diagnosis.h"

#include "diagnosis/adapter_names.h"
#include "diagnosis/player_texts.h"
#include "diagnosis/rules.h"

namespace {

// Whose driver to install: the one the GL strings name, else the tested
// adapter's maker, else the preferred adapter's.
EMaker DriverMaker(const SDiagnosisInput& input, int preferred) {
    EMaker maker = MakerOfGL(input.vendor, input.renderer);
    // Both index checks are needed because kNoAdapter is -1 and must not reach the vector.
    // Windows' own GL strings ("Microsoft", "GDI Generic") name no maker, so there the adapter
    // list has to answer.
    if (maker == EMaker::Unknown && input.testedAdapter != kNoAdapter) {
        maker = MakerOfAdapter(input.adapters[input.testedAdapter]);
    }
    if (maker == EMaker::Unknown && preferred != kNoAdapter) {
        maker = MakerOfAdapter(input.adapters[preferred]);
    }
    return maker;
}

std::string AdaptersLog(const SDiagnosisInput& input) {
    std::string log = std::string(kAdaptersHeading) + "\n";
    if (input.adapters.empty()) {
        log += std::string("\t") + kNoAdaptersLine + "\n";
    }
    for (size_t i = 0; i < input.adapters.size(); ++i) {
        // An untested run has testedAdapter -1, which equals no index, so no line gets the mark.
        log += "\t" + AdapterLogName(input.adapters[i]) +
               (static_cast<int>(i) == input.testedAdapter ? kTestedMark : "") + "\n";
    }
    if (!input.driPrime.empty()) {
        log += "\tDRI_PRIME=" + input.driPrime + kDriPrimeNote + "\n";
    }
    return log;
}

std::string DiagnosisLog(const SDiagnosis& diagnosis, const std::vector<std::string>& notes) {
    // Reads situation, advice, link and reasons, so those fields must be set before the call.
    // Empty advice and an empty link leave out their lines instead of printing a bare label.
    std::string log =
        std::string(kDiagnosisHeading) + SituationHeadline(diagnosis.situation) + "\n";
    if (!diagnosis.advice.empty()) {
        log += "\t" + diagnosis.advice + "\n";
    }
    if (!diagnosis.link.empty()) {
        log += std::string("\t") + kLinkLabel + diagnosis.link + "\n";
    }
    for (const std::string& note : notes) {
        log += "\t" + note + "\n";
    }
    for (const SRowReason& reason : diagnosis.reasons) {
        log += "\t" + reason.feature + ": " + reason.text + "\n";
    }
    return log;
}

}  // namespace

SDiagnosis Diagnose(const SDiagnosisInput& input) {
    const std::vector<SFeatureResult> rows = DecideFeatureRows(input.flags);
    SDiagnosis diagnosis;
    diagnosis.preferredAdapter = PreferredAdapter(input.adapters);
    diagnosis.situation = DecideSituation(input, rows, diagnosis.preferredAdapter);

    SAdviceFacts facts;
    facts.platform = input.platform;
    facts.maker = DriverMaker(input, diagnosis.preferredAdapter);
    // An empty adapter list leaves the index at kNoAdapter and the name empty, which
    // AdviceSentence takes as "adapter unknown".
    if (diagnosis.preferredAdapter != kNoAdapter) {
        facts.adapter = AdapterPlayerName(input.adapters[diagnosis.preferredAdapter]);
    }
    if (input.testedAdapter != kNoAdapter) {
        facts.testedAdapter = AdapterPlayerName(input.adapters[input.testedAdapter]);
    }
    diagnosis.advice = AdviceSentence(diagnosis.situation, facts);
    // The link can still be empty here: DriverPage has none for an unknown maker, nor for AMD and
    // Intel outside WGL.
    if (AdvisesDriver(diagnosis.situation)) {
        diagnosis.link = DriverPage(facts.maker, input.platform);
    }
    diagnosis.reasons = RowReasons(rows, input.flags, input.version);
    diagnosis.log =
        AdaptersLog(input) + DiagnosisLog(diagnosis, AdviceNotes(diagnosis.situation, facts));
    return diagnosis;
}

const char* SituationKey(ESituation situation) {
    switch (situation) {
        case ESituation::RemoteSession:
            return "remote-session";
        case ESituation::NoDriver:
            return "no-driver";
        case ESituation::SoftwareRenderer:
            return "software-renderer";
        case ESituation::VirtualMachine:
            return "virtual-machine";
        case ESituation::OtherAdapter:
            return "other-adapter";
        case ESituation::FeatureMissing:
            return "feature-missing";
        case ESituation::FeatureByExtension:
            return "feature-by-extension";
        case ESituation::AllPassed:
            break;
    }
    // AllPassed shares this return with a value outside the enum, so the result is never null.
    return "all-passed";
}
