// The diagnosis behind a verdict: what situation the test ran in, the one
// sentence of advice the player reads under the verdict, the driver page to
// go to, a reason per feature row that failed or passed only through
// extensions, and the log's text of it all. Decided from the GL strings, the
// capability flags and what the system says of its graphics adapters, with
// no GL call and no window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verdict/capability_flags.h"
#include "verdict/feature_rows.h"

// A graphics adapter as the system lists it.
struct SAdapterFacts {
    uint16_t vendorId = 0;  // PCI IDs; 0 when the system gives none
    uint16_t deviceId = 0;
    std::string vendorName;  // from the system or the PCI ID database; empty when unknown
    std::string deviceName;
    bool primary = false;  // the adapter the system started its display on
};

// No adapter: for the tested and the preferred adapter.
constexpr int kNoAdapter = -1;

struct SDiagnosisInput {
    std::string vendor;    // GL_VENDOR
    std::string renderer;  // GL_RENDERER
    std::string version;   // GL_VERSION
    std::string platform;  // the binding: "GLX", "WGL"
    SCapabilityFlags flags;
    bool remoteSession = false;  // Windows says the session is a remote one
    std::vector<SAdapterFacts> adapters;
    int testedAdapter = kNoAdapter;  // index into adapters (FindTestedAdapter)
    std::string driPrime;            // the DRI_PRIME setting; empty when unset
};

// In the order the rules look for them: the first that applies decides.
enum class ESituation {
    RemoteSession,
    NoDriver,
    SoftwareRenderer,
    VirtualMachine,
    OtherAdapter,
    FeatureMissing,
    FeatureByExtension,
    AllPassed
};

// Why a feature row did not pass fully, in the player's words.
struct SRowReason {
    EFeatureRow row;
    std::string feature;  // "Shadows"
    std::string text;     // "needs OpenGL 3.0, or the array-texture extension; ..."
};

struct SDiagnosis {
    ESituation situation = ESituation::AllPassed;
    std::string advice;  // one sentence; empty when everything passed
    std::string link;    // the driver maker's download page, or empty
    std::vector<SRowReason> reasons;
    int preferredAdapter = kNoAdapter;  // the adapter the game should run on
    // The log's "Graphics adapters:" and "Diagnosis:" sections, each line
    // ending in a line break.
    std::string log;
};

// The adapter the GL strings name by their maker, or kNoAdapter (a software
// renderer, Windows' own GL, a maker no adapter has). Of two adapters of the
// same maker the first is taken.
int FindTestedAdapter(const std::string& vendor, const std::string& renderer,
                      const std::vector<SAdapterFacts>& adapters);

SDiagnosis Diagnose(const SDiagnosisInput& input);

// The situation's stable name for programs reading the probe's JSON:
// "remote-session", "no-driver", ...
const char* SituationKey(ESituation situation);
