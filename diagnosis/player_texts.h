// Every text of a diagnosis the player reads, in the window, the log, the
// probe and the copied summary: the advice sentences, the reasons of the
// feature rows, the makers' names and the log's headings. Plain words, no
// GL jargon beyond the version and the extension's kind.
#pragma once

#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "diagnosis/rules.h"

// The log's and the summary's fixed pieces.
constexpr char kAdaptersHeading[] = "Graphics adapters:";
constexpr char kNoAdaptersLine[] = "none found";
constexpr char kTestedMark[] = " (tested)";
constexpr char kUnnamedAdapter[] = "unnamed adapter";
constexpr char kDriPrimeNote[] = " (Mesa runs OpenGL on the adapter it names)";
constexpr char kDiagnosisHeading[] = "Diagnosis: ";
constexpr char kLinkLabel[] = "What to do: ";
constexpr char kVerdictHeading[] = "Game will run: ";
constexpr char kGLVendorHeading[] = "OpenGL vendor: ";
constexpr char kGLRendererHeading[] = "OpenGL renderer: ";
constexpr char kGLVersionHeading[] = "OpenGL version: ";
constexpr char kFeaturesHeading[] = "Features:";

// What an advice sentence names.
struct SAdviceFacts {
    std::string platform;            // "WGL", "GLX"
    EMaker maker = EMaker::Unknown;  // whose driver to install
    std::string adapter;             // the adapter the game should use; empty when unknown
    std::string testedAdapter;       // the adapter the test ran on; empty when unknown
};

// "NVIDIA", "AMD", "Intel"; empty for an unknown maker.
const char* MakerName(EMaker maker);

// The situation in a few words, after "Diagnosis: " in the log.
const char* SituationHeadline(ESituation situation);

// The one sentence under the verdict; empty when everything passed.
std::string AdviceSentence(ESituation situation, const SAdviceFacts& facts);

// Further lines for the log only (another way to the same end).
std::vector<std::string> AdviceNotes(ESituation situation, const SAdviceFacts& facts);

// The feature's name as the player knows it: "Shaders", "Shadows".
const char* FeatureName(EFeatureRow row);

// A reason for each row (the summary row aside) that failed or passed only
// through extensions, in row order: what the game needs and what this
// driver offers. `version` is the driver's GL_VERSION string.
std::vector<SRowReason> RowReasons(const std::vector<SFeatureResult>& rows,
                                   const SCapabilityFlags& flags, const std::string& version);
