// The diagnosis for GL information as real drivers report it: each case is
// a driver's vendor, renderer, version and extensions with the system's
// adapters, and the situation, advice sentence, driver page and row
// reasons the player must read, written out by hand.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"

namespace {

using CNames = std::vector<std::string>;

// The maker pages are matched character for character against the link in the diagnosis. The rows
// expect one only under WGL. The GLX rows all expect an empty link, even where, as with Mesa 2.1,
// the advice is to update the driver.
constexpr char kIntelPage[] = "https://www.intel.com/content/www/us/en/support/detect.html";
// Besides the old GeForce row, the Basic Render Driver row expects this page: its advice sentence
// names no maker, so the page has to follow from the adapter listed beside the software renderer.
constexpr char kNvidiaPage[] = "https://www.nvidia.com/Download/index.aspx";
// The row that expects this page reports "ATI Technologies Inc." and a "RADEON" adapter, yet its
// advice says AMD, so the older maker name must lead to the same page.
constexpr char kAmdPage[] = "https://www.amd.com/en/support";

// Rows fill this struct by position, so a member added in the middle shifts every value after it
// in all rows. Members down to remoteSession are what the test feeds in, the rest what it
// compares.
struct SDriverCase {
    // Also the source of the test's name, so two labels must still differ once their punctuation
    // and spaces have become underscores.
    const char* driver;
    const char* vendor;
    const char* renderer;
    // Used twice: as text in the input and, with the extensions, to work out the capability flags.
    // Reasons quote just the leading two numbers: "1.5.4582 WinXP Release" is expected as "OpenGL
    // 1.5".
    const char* version;
    // These reach the diagnosis only through the capability flags. Rows at 3.1 and above leave the
    // list empty and still expect no reasons, so there the version alone must supply the features.
    CNames extensions;
    // Decides how the advice is worded: for an adapter passed over, the WGL row expects the path
    // through the Windows settings, the GLX rows expect DRI_PRIME=1.
    const char* platform;
    // Order matters, because the expected tested adapter is an index into this list.
    std::vector<SAdapterFacts> adapters;
    // The first and third rows differ in this flag and their label alone: setting it turns
    // NoDriver into RemoteSession and empties the link, while the row reasons stay the same.
    bool remoteSession;
    // Expected:
    int tested;
    // One situation is expected even where several would fit. The Remote Desktop row still has the
    // GL 1.1 strings and all the missing features, but the remote session must win.
    ESituation situation;
    // The whole sentence is compared, adapter and maker names included. It is empty when
    // everything passed.
    const char* advice;
    const char* link;
    // An empty list is a real expectation: the diagnosis must then give no reason at all.
    CNames reasons;  // "Feature: text", in row order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SDriverCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const SDriverCase& c, std::ostream* os) {
    *os << c.driver;
}

// The WGL rows pass an empty vendor name and the GLX rows a filled one, so under WGL the maker has
// to be recognised from the ids or the device name. An adapter is secondary unless the caller says
// otherwise.
SAdapterFacts Adapter(uint16_t vendorId, uint16_t deviceId, const char* vendorName,
                      const char* deviceName, bool primary = false) {
    // Members are set by name, so this helper does not depend on their order in SAdapterFacts. Any
    // member not set here keeps its default.
    SAdapterFacts adapter;
    adapter.vendorId = vendorId;
    adapter.deviceId = deviceId;
    adapter.vendorName = vendorName;
    adapter.deviceName = deviceName;
    adapter.primary = primary;
    return adapter;
}

// None of these names offers shaders, framebuffer objects or array textures, so they cannot remove
// a reason from the GL 1.1 rows.
const char* const kGdiExtensions[] = {"GL_WIN_swap_hint", "GL_EXT_bgra", "GL_EXT_paletted_texture"};

// Shared by the three GL 1.1 rows. The first two reasons state a version or extension requirement;
// the other three name the features they build on. Neighbouring literals join into one string, so
// a comma within a reason would split it into two entries.
const CNames kNothingReasons = {
    "Shaders: needs OpenGL 2.0, or the vertex- and fragment-shader extensions; this driver "
    "offers OpenGL 1.1",
    "Framebuffer objects: needs OpenGL 3.0, or the framebuffer-object extension; this driver "
    "offers OpenGL 1.1",
    "Player screen: needs framebuffer objects, which this driver lacks",
    "Water: needs shaders and framebuffer objects; this driver lacks shaders and framebuffer "
    "objects",
    "Shadows: needs shaders, framebuffer objects and array textures; this driver lacks shaders, "
    "framebuffer objects and array textures",
};

std::vector<SDriverCase> DriverCases() {
    const CNames gdi(std::begin(kGdiExtensions), std::end(kGdiExtensions));
    // The advice must quote this device name unchanged when the adapter is the only one listed and
    // no driver serves it.
    const SAdapterFacts hd4000 = Adapter(0x8086, 0x0166, "", "Intel(R) HD Graphics 4000", true);
    // The Linux row has the same two pairs of ids but other names. There the advice joins the
    // short maker name to the bracketed part: "CoffeeLake-H GT2 [UHD Graphics 630]" becomes "Intel
    // UHD Graphics 630".
    const SAdapterFacts uhd630 = Adapter(0x8086, 0x3e9b, "", "Intel(R) UHD Graphics 630", true);
    // Left secondary on purpose: the expected advice prefers it to the primary Intel adapter, so
    // being primary must not make an adapter the right one for the game.
    const SAdapterFacts gtx1650 = Adapter(0x10de, 0x1f91, "", "NVIDIA GeForce GTX 1650");
    return {
        {"Windows' own GL 1.1 beside an Intel adapter",
         "Microsoft Corporation",
         "GDI Generic",
         "1.1.0",
         gdi,
         "WGL",
         {hd4000},
         false,
         kNoAdapter,
         ESituation::NoDriver,
         "Windows has no driver for the Intel(R) HD Graphics 4000 and offers only its own OpenGL "
         "1.1: install the graphics driver from Intel.",
         kIntelPage,
         kNothingReasons},
        {"Windows' own GL 1.1, no adapter listed",
         "Microsoft Corporation",
         "GDI Generic",
         "1.1.0",
         gdi,
         "WGL",
         {},
         false,
         kNoAdapter,
         ESituation::NoDriver,
         "Windows has no graphics driver installed and offers only its own OpenGL 1.1: install "
         "the driver from the maker of your graphics adapter.",
         "",
         kNothingReasons},
        {"Windows' own GL 1.1 through Remote Desktop",
         "Microsoft Corporation",
         "GDI Generic",
         "1.1.0",
         gdi,
         "WGL",
         {hd4000},
         true,
         kNoAdapter,
         ESituation::RemoteSession,
         "This test ran in a remote session, which hides the computer's graphics hardware: run "
         "it at the computer itself.",
         "",
         kNothingReasons},
        {"llvmpipe, no adapter listed",
         "Mesa",
         "llvmpipe (LLVM 15.0.6, 256 bits)",
         "4.5 (Compatibility Profile) Mesa 22.3.6",
         {},
         "GLX",
         {},
         false,
         kNoAdapter,
         ESituation::SoftwareRenderer,
         "The test ran on the processor instead of a graphics adapter, so the game would be far "
         "too slow: install or enable the graphics driver.",
         "",
         {}},
        {"older llvmpipe (vendor VMware) beside an Intel adapter on Linux",
         "VMware, Inc.",
         "llvmpipe (LLVM 10.0.0, 256 bits)",
         "3.1 Mesa 20.0.8",
         {},
         "GLX",
         {Adapter(0x8086, 0x5917, "Intel Corporation", "UHD Graphics 620", true)},
         false,
         kNoAdapter,
         ESituation::SoftwareRenderer,
         "The test ran on the processor instead of a graphics adapter, so the game would be far "
         "too slow: install or enable the graphics driver.",
         "",
         {}},
        {"Microsoft Basic Render Driver beside an NVIDIA adapter",
         "Microsoft Corporation",
         "D3D12 (Microsoft Basic Render Driver)",
         "3.3 (Compatibility Profile) Mesa 23.1.0-devel",
         {},
         "WGL",
         {Adapter(0x10de, 0x1c03, "", "NVIDIA GeForce GTX 1060 6GB", true)},
         false,
         kNoAdapter,
         ESituation::SoftwareRenderer,
         "The test ran on the processor instead of a graphics adapter, so the game would be far "
         "too slow: install or enable the graphics driver.",
         kNvidiaPage,
         {}},
        {"old Intel 1.4 with the framebuffer-object extensions",
         "Intel",
         "Intel 915GM",
         "1.4.0 - Build 4.14.10.4543",
         {"GL_ARB_vertex_buffer_object", "GL_ARB_fragment_program", "GL_ARB_vertex_program",
          "GL_EXT_framebuffer_object", "GL_EXT_framebuffer_blit"},
         "WGL",
         {Adapter(0x8086, 0x2592, "", "Mobile Intel(R) 915GM/GMS,910GML Express Chipset Family",
                  true)},
         false,
         0,
         ESituation::FeatureMissing,
         "This driver lacks what some of the game's features need: install the newest driver "
         "from Intel; if an updated driver does not help, the graphics hardware is too old for "
         "them.",
         kIntelPage,
         {"Shaders: needs OpenGL 2.0, or the vertex- and fragment-shader extensions; this driver "
          "offers OpenGL 1.4",
          "Water: needs shaders and framebuffer objects; this driver lacks shaders",
          "Shadows: needs shaders, framebuffer objects and array textures; this driver lacks "
          "shaders and array textures"}},
        {"old Intel 1.4 without them",
         "Intel",
         "Intel 915GM",
         "1.4.0 - Build 4.14.10.4543",
         {"GL_ARB_vertex_buffer_object", "GL_ARB_fragment_program", "GL_ARB_vertex_program"},
         "WGL",
         {Adapter(0x8086, 0x2592, "", "Mobile Intel(R) 915GM/GMS,910GML Express Chipset Family",
                  true)},
         false,
         0,
         ESituation::FeatureMissing,
         "This driver lacks what some of the game's features need: install the newest driver "
         "from Intel; if an updated driver does not help, the graphics hardware is too old for "
         "them.",
         kIntelPage,
         {"Shaders: needs OpenGL 2.0, or the vertex- and fragment-shader extensions; this driver "
          "offers OpenGL 1.4",
          "Framebuffer objects: needs OpenGL 3.0, or the framebuffer-object extension; this "
          "driver offers OpenGL 1.4",
          "Player screen: needs framebuffer objects, which this driver lacks",
          "Water: needs shaders and framebuffer objects; this driver lacks shaders and "
          "framebuffer objects",
          "Shadows: needs shaders, framebuffer objects and array textures; this driver lacks "
          "shaders, framebuffer objects and array textures"}},
        {"NVIDIA 1.5 with the shader extensions and framebuffer objects without blitting",
         "NVIDIA Corporation",
         "GeForce FX 5200/AGP/SSE2",
         "1.5.8",
         {"GL_ARB_vertex_buffer_object", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader",
          "GL_EXT_framebuffer_object"},
         "WGL",
         {Adapter(0x10de, 0x0322, "", "NVIDIA GeForce FX 5200", true)},
         false,
         0,
         ESituation::FeatureMissing,
         "This driver lacks what some of the game's features need: install the newest driver "
         "from NVIDIA; if an updated driver does not help, the graphics hardware is too old for "
         "them.",
         kNvidiaPage,
         {"Shaders: runs through the older shader extensions, where OpenGL 2.0 runs it fully; "
          "this driver offers OpenGL 1.5",
          "Framebuffer objects: needs OpenGL 3.0, or the framebuffer-object extension (this "
          "driver has the older one, without its blit part); this driver offers OpenGL 1.5",
          "Player screen: needs framebuffer objects, which this driver lacks",
          "Water: needs shaders and framebuffer objects; this driver lacks framebuffer objects",
          "Shadows: needs shaders, framebuffer objects and array textures; this driver lacks "
          "framebuffer objects and array textures"}},
        {"ATI 1.5 whose shaders come through extensions only",
         "ATI Technologies Inc.",
         "RADEON 9600 XT x86/SSE2",
         "1.5.4582 WinXP Release",
         {"GL_ARB_vertex_shader", "GL_ARB_fragment_shader", "GL_ARB_framebuffer_object",
          "GL_EXT_texture_array"},
         "WGL",
         {Adapter(0x1002, 0x4152, "", "RADEON 9600 XT", true)},
         false,
         0,
         ESituation::FeatureByExtension,
         "Some of the game's features run only through older extensions: install the newest "
         "driver from AMD to run them fully.",
         kAmdPage,
         {"Shaders: runs through the older shader extensions, where OpenGL 2.0 runs it fully; "
          "this driver offers OpenGL 1.5"}},
        {"Mesa 2.1 on an old Intel adapter",
         "Intel Open Source Technology Center",
         "Mesa DRI Intel(R) 965GM",
         "2.1 Mesa 10.1.3",
         {"GL_ARB_framebuffer_object", "GL_EXT_framebuffer_object", "GL_EXT_framebuffer_blit"},
         "GLX",
         {Adapter(0x8086, 0x2a02, "Intel Corporation",
                  "Mobile GM965/GL960 Integrated Graphics Controller (primary)", true)},
         false,
         0,
         ESituation::FeatureMissing,
         "This driver lacks what some of the game's features need: update Mesa, the graphics "
         "driver, through your distribution's updates; if an updated driver does not help, the "
         "graphics hardware is too old for them.",
         "",
         {"Shadows: needs OpenGL 3.0, or the array-texture extension; this driver offers OpenGL "
          "2.1"}},
        {"VMware's SVGA3D",
         "VMware, Inc.",
         "SVGA3D; build: RELEASE;  LLVM;",
         "2.1 Mesa 20.3.5",
         {"GL_ARB_framebuffer_object", "GL_EXT_texture_array"},
         "GLX",
         {Adapter(0x15ad, 0x0405, "VMware", "SVGA II Adapter", true)},
         false,
         kNoAdapter,
         ESituation::VirtualMachine,
         "The test ran in a virtual machine, so the result says little about the computer's "
         "real graphics hardware: run it on the computer itself.",
         "",
         {}},
        {"a virtual machine's GPU whose renderer says nothing of it",
         "Red Hat",
         "Red Hat VirtIO GPU",
         "4.3 (Compatibility Profile) Mesa 22.3.6",
         {},
         "GLX",
         {Adapter(0x1af4, 0x1050, "Red Hat, Inc.", "Virtio 1.0 GPU", true)},
         false,
         kNoAdapter,
         ESituation::VirtualMachine,
         "The test ran in a virtual machine, so the result says little about the computer's "
         "real graphics hardware: run it on the computer itself.",
         "",
         {}},
        {"current NVIDIA 4.6 on a laptop with an Intel adapter beside it",
         "NVIDIA Corporation",
         "NVIDIA GeForce RTX 3060 Laptop GPU/PCIe/SSE2",
         "4.6.0 NVIDIA 536.23",
         {},
         "WGL",
         {Adapter(0x8086, 0x9a60, "", "Intel(R) UHD Graphics", true),
          Adapter(0x10de, 0x2520, "", "NVIDIA GeForce RTX 3060 Laptop GPU")},
         false,
         1,
         ESituation::AllPassed,
         "",
         "",
         {}},
        {"Intel adapter tested beside an NVIDIA one on Windows",
         "Intel",
         "Intel(R) UHD Graphics 630",
         "4.6.0 - Build 31.0.101.2111",
         {},
         "WGL",
         {uhd630, gtx1650},
         false,
         0,
         ESituation::OtherAdapter,
         "The test ran on the Intel(R) UHD Graphics 630, but the game should use the NVIDIA "
         "GeForce GTX 1650: choose it for the game under Settings, System, Display, Graphics.",
         "",
         {}},
        {"Intel adapter tested beside an NVIDIA one on Linux",
         "Intel",
         "Mesa Intel(R) UHD Graphics 630 (CFL GT2)",
         "4.6 (Compatibility Profile) Mesa 22.3.6",
         {},
         "GLX",
         {Adapter(0x8086, 0x3e9b, "Intel Corporation", "CoffeeLake-H GT2 [UHD Graphics 630]", true),
          Adapter(0x10de, 0x1f91, "NVIDIA Corporation",
                  "TU117M [GeForce GTX 1650 Mobile / Max-Q]")},
         false,
         0,
         ESituation::OtherAdapter,
         "The test ran on the Intel UHD Graphics 630, but the game should use the NVIDIA "
         "GeForce GTX 1650 Mobile / Max-Q: start the game with DRI_PRIME=1.",
         "",
         {}},
        {"AMD integrated adapter tested beside an AMD discrete one on Linux",
         "AMD",
         "AMD Radeon Graphics (renoir, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
         "4.6 (Compatibility Profile) Mesa 22.3.6",
         {},
         "GLX",
         {Adapter(0x1002, 0x73ff, "Advanced Micro Devices, Inc. [AMD/ATI]",
                  "Navi 23 [Radeon RX 6600/6600 XT/6600M]"),
          Adapter(0x1002, 0x1636, "Advanced Micro Devices, Inc. [AMD/ATI]",
                  "Renoir [Radeon Vega Series / Radeon Vega Mobile Series]", true)},
         false,
         1,
         ESituation::OtherAdapter,
         "The test ran on the AMD Radeon Vega Series / Radeon Vega Mobile Series, but the game "
         "should use the AMD Radeon RX 6600/6600 XT/6600M: start the game with DRI_PRIME=1.",
         "",
         {}},
    };
}

// Empty because the cases share no state; each row becomes a test of its own and can fail without
// stopping the others.
class DiagnosisRulesTest : public testing::TestWithParam<SDriverCase> {};

// Flags and tested adapter come from the real functions instead of the row, so each case runs
// CapabilityFlagsFor, FindTestedAdapter and Diagnose as a chain. An error in an early step can
// therefore show up in the later expectations too.
TEST_P(DiagnosisRulesTest, SituationAdviceLinkAndReasons) {
    const SDriverCase& c = GetParam();
    SDiagnosisInput input;
    input.vendor = c.vendor;
    input.renderer = c.renderer;
    input.version = c.version;
    input.platform = c.platform;
    input.flags = CapabilityFlagsFor(c.version, c.extensions);
    input.remoteSession = c.remoteSession;
    input.adapters = c.adapters;
    // The index must refer to the list stored in the input, hence the same c.adapters. In the AMD
    // row both adapters have the same maker, and the answer is 1, the primary one, not the first
    // in the list.
    input.testedAdapter = FindTestedAdapter(c.vendor, c.renderer, c.adapters);
    // A non-fatal check, so a wrong index is reported together with its effect on the situation
    // and advice below.
    EXPECT_EQ(input.testedAdapter, c.tested);

    const SDiagnosis diagnosis = Diagnose(input);
    // Comparing keys makes a failure show readable words instead of an enum value. The std::string
    // on one side ensures that text is compared, not pointers.
    EXPECT_EQ(SituationKey(diagnosis.situation), std::string(SituationKey(c.situation)));
    EXPECT_EQ(diagnosis.advice, c.advice);
    EXPECT_EQ(diagnosis.link, c.link);
    // Flattened to the form the rows are written in, so that one comparison covers the features,
    // texts, number and order of the reasons.
    CNames reasons;
    for (const SRowReason& reason : diagnosis.reasons) {
        reasons.push_back(reason.feature + ": " + reason.text);
    }
    EXPECT_EQ(reasons, c.reasons);
}

// GoogleTest accepts only letters, digits and underscores in these names and refuses duplicates,
// which is why the label is rewritten below.
INSTANTIATE_TEST_SUITE_P(Drivers, DiagnosisRulesTest, testing::ValuesIn(DriverCases()),
                         [](const testing::TestParamInfo<SDriverCase>& info) {
                             std::string name;
                             for (const char* p = info.param.driver; *p != '\0'; ++p) {
                                 // Each other character becomes one underscore: "VMware's SVGA3D"
                                 // gives "VMware_s_SVGA3D". The cast is needed because
                                 // std::isalnum is undefined for negative char values.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

// Which adapter the GL strings name: by the maker in the vendor or the
// renderer string, never a software renderer's.
TEST(FindTestedAdapterTest, MatchesTheMakerTheDriverNames) {
    // One adapter each from two makers, so the index shows which maker was matched. AMD is left
    // out, which lets a case name a known maker that has no adapter here and expect kNoAdapter.
    const std::vector<SAdapterFacts> laptop = {
        Adapter(0x8086, 0x46a6, "Intel Corporation", "Alder Lake-P GT2 [Iris Xe Graphics]", true),
        Adapter(0x10de, 0x25a2, "NVIDIA Corporation", "GA107M [GeForce RTX 3050 Mobile]"),
    };
    // The nouveau case contains the word NVIDIA in neither string and still expects index 1, so
    // looking for the maker's own name is not enough.
    const struct {
        const char* vendor;
        const char* renderer;
        int tested;
    } cases[] = {
        {"Intel", "Mesa Intel(R) Graphics (ADL GT2)", 0},
        {"NVIDIA Corporation", "NVIDIA GeForce RTX 3050 Laptop GPU/PCIe/SSE2", 1},
        {"nouveau", "NV177", 1},
        {"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", kNoAdapter},
        {"Microsoft Corporation", "GDI Generic", kNoAdapter},
        {"AMD", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6)", kNoAdapter},
        // A maker's name inside another word is no match.
        {"Intelligent Graphics Ltd", "Intelligraph 3D", kNoAdapter},
    };
    for (const auto& c : cases) {
        // Adds the renderer to any failure in this pass of the loop; the check below does not stop
        // the loop, so all cases are reported in one run.
        SCOPED_TRACE(c.renderer);
        EXPECT_EQ(FindTestedAdapter(c.vendor, c.renderer, laptop), c.tested);
    }
}

TEST(SituationKeyTest, EverySituationHasItsOwnKey) {
    // Listed by hand and paired by position with the keys below. A new situation is not picked up
    // by itself: it has to be added to both lists.
    const ESituation all[] = {ESituation::RemoteSession,      ESituation::NoDriver,
                              ESituation::SoftwareRenderer,   ESituation::VirtualMachine,
                              ESituation::OtherAdapter,       ESituation::FeatureMissing,
                              ESituation::FeatureByExtension, ESituation::AllPassed};
    // The spellings are fixed here and all differ, so matching this list also proves that no two
    // of the listed situations share a key.
    const CNames expected = {"remote-session",       "no-driver",     "software-renderer",
                             "virtual-machine",      "other-adapter", "feature-missing",
                             "feature-by-extension", "all-passed"};
    CNames keys;
    for (ESituation situation : all) {
        keys.push_back(SituationKey(situation));
    }
    EXPECT_EQ(keys, expected);
}

}  // namespace
