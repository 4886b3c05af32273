// The log's text of a diagnosis and the summary the player copies: their
// exact shape for a run with every part (adapters, the tested one, the
// DRI_PRIME setting, advice, page, a note and reasons), and for a run
// where everything passed.
#include <gtest/gtest.h>

#include "diagnosis/diagnosis.h"
#include "diagnosis/support_summary.h"

namespace {

// Builds the facts of a machine with two adapters, runs them through Diagnose, and compares the
// resulting log and the summary made from it by FormatSupportSummary with exact text. Two of the
// tests share this input, so changing a value here changes what both must expect; the passing run
// fills in its own.
SDiagnosisInput LinuxLaptopOnIntel(const char* version) {
    SDiagnosisInput input;
    input.vendor = "Intel";
    input.renderer = "Mesa Intel(R) HD Graphics 620 (KBL GT2)";
    input.version = version;
    input.platform = "GLX";
    // With version 2.1 the shaders pass by version and framebuffer objects by this extension, but
    // nothing offers array textures, so shadows is the one row that fails.
    input.flags = CapabilityFlagsFor(version, {"GL_ARB_framebuffer_object"});
    // The order matters: preferredAdapter is an index into this list.
    input.adapters = {{0x8086, 0x5916, "Intel Corporation", "HD Graphics 620", true},
                      {0x10de, 0x134d, "NVIDIA Corporation", "GM108M [GeForce 940MX]", false}};
    // Reads the vendor, renderer and adapters, so those must be set first; the match gives the
    // Intel line its "(tested)" mark.
    input.testedAdapter = FindTestedAdapter(input.vendor, input.renderer, input.adapters);
    input.driPrime = "0";
    return input;
}

TEST(DiagnosisLogTest, NamesTheAdaptersThenTheDiagnosis) {
    const SDiagnosis diagnosis = Diagnose(LinuxLaptopOnIntel("2.1 Mesa 22.3.6"));
    // Index 1 is the NVIDIA adapter, while the test ran on the Intel one at index 0.
    EXPECT_EQ(diagnosis.preferredAdapter, 1);
    EXPECT_EQ(diagnosis.log,
              "Graphics adapters:\n"
              "\tIntel Corporation HD Graphics 620 (8086:5916) (tested)\n"
              "\tNVIDIA Corporation GM108M [GeForce 940MX] (10de:134d)\n"
              "\tDRI_PRIME=0 (Mesa runs OpenGL on the adapter it names)\n"
              "Diagnosis: another graphics adapter should run the game\n"
              "\tThe test ran on the Intel HD Graphics 620, but the game should use the NVIDIA "
              "GeForce 940MX: start the game with DRI_PRIME=1.\n"
              "\tWith NVIDIA's own driver, start the game with __NV_PRIME_RENDER_OFFLOAD=1 "
              "__GLX_VENDOR_LIBRARY_NAME=nvidia instead.\n"
              "\tShadows: needs OpenGL 3.0, or the array-texture extension; this driver offers "
              "OpenGL 2.1\n");
}

TEST(DiagnosisLogTest, APassingRunWithoutAdaptersSaysSo) {
    SDiagnosisInput input;
    input.vendor = "NVIDIA Corporation";
    input.renderer = "NVIDIA GeForce RTX 4070/PCIe/SSE2";
    input.version = "4.6.0 NVIDIA 545.29.06";
    input.platform = "GLX";
    // No extensions are given, so version 4.6 alone has to satisfy every feature and leave no
    // reason line.
    input.flags = CapabilityFlagsFor(input.version, {});
    const SDiagnosis diagnosis = Diagnose(input);
    EXPECT_EQ(diagnosis.log,
              "Graphics adapters:\n"
              "\tnone found\n"
              "Diagnosis: everything the game needs is there\n");
}

// The summary must end with the diagnosis log unchanged, so that part is taken from diagnosis.log;
// its wording is checked in NamesTheAdaptersThenTheDiagnosis.
TEST(SupportSummaryTest, HoldsVerdictDriverRowsAdaptersAndDiagnosis) {
    const SDiagnosisInput input = LinuxLaptopOnIntel("2.1 Mesa 22.3.6");
    const SDiagnosis diagnosis = Diagnose(input);
    // The verdict is handed in ready-made, and its text is printed as given, here "Yes" beside a
    // failed shadows row.
    const std::string summary = FormatSupportSummary(input, diagnosis, {"Yes", EVerdictIcon::Pass});
    EXPECT_EQ(summary,
              "Game will run: Yes\n"
              "OpenGL vendor: Intel\n"
              "OpenGL renderer: Mesa Intel(R) HD Graphics 620 (KBL GT2)\n"
              "OpenGL version: 2.1 Mesa 22.3.6\n"
              "Features:\n"
              "\tShaders test: PASS!\n"
              "\tFBO test: PASS!\n"
              "\tPlayer panel test: PASS!\n"
              "\tWater test: PASS!\n"
              "\tShadows test: FAIL! (Array textures: false, FBOs: true, GL3: false, Shaders: "
              "true)\n"
              "\tEvery test passed test: FAIL! ()\n" +
                  diagnosis.log);
}

}  // namespace
