/*
 * Decides who made an adapter, how capable it is, which one ran the test and which situation the
 * run was in. Nearly all of it rests on NamesWord, a whole-word search, applied to constant tables
 * of names and PCI IDs. KindOf ranks an adapter, and MoreCapable and PreferredAdapter compare
 * those ranks. DecideSituation walks kSituationRules from the top and takes the first rule that
 * holds, so the order of that table is part of the logic. A new maker or renderer is a change to a
 * table, not to the functions.
 */
#include "diagnosis/rules.h"

#include <cctype>
#include <cstdint>
#include <set>

#include "util/string_util.h"

// Finds `name` in `text` without regard to case, where no letter or digit touches it on either
// side. "Intel" is found in "Intel(R) HD Graphics", since a bracket ends the word, but "Arc" is
// not found in "Architecture". The name may hold spaces, as "GDI Generic" does.
bool NamesWord(const std::string& text, const char* name) {
    const std::string haystack = CStringUtil::ToLower(text);
    const std::string needle = CStringUtil::ToLower(name);
    // A hit inside a longer word does not end the search; it goes on one character later, as a
    // whole word may still follow.
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
        const size_t end = at + needle.size();
        // The cast matters: std::isalnum is undefined for negative values, and a plain char
        // holding a byte above 127 can be negative.
        const bool startsWord =
            at == 0 || !std::isalnum(static_cast<unsigned char>(haystack[at - 1]));
        const bool endsWord =
            end == haystack.size() || !std::isalnum(static_cast<unsigned char>(haystack[end]));
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

namespace {

// N is deduced from the table, so names can be added to one without keeping a count. The entries
// must not be null, as they go straight to NamesWord.
template <size_t N>
bool NamesAny(const std::string& text, const char* const (&names)[N]) {
    for (const char* name : names) {
        if (NamesWord(text, name)) {
            return true;
        }
    }
    return false;
}

// Renderers that draw on the processor.
const char* const kSoftwareRenderers[] = {
    "llvmpipe", "softpipe", "SwiftShader",   "Microsoft Basic Render Driver", "Software Rasterizer",
    "swrast",   "Mesa X11", "Mesa OffScreen"};

// Renderers of a virtual machine's graphics.
const char* const kVirtualRenderers[] = {"SVGA3D", "VMware SVGA", "VirtualBox", "Chromium",
                                         "virgl",  "Parallels",   "QXL",        "Hyper-V"};

// PCI vendors of a virtual machine's display adapters: VMware, VirtualBox,
// Red Hat (virtio), QEMU's standard VGA, Red Hat (QXL), Microsoft (Hyper-V),
// Parallels, Xen.
const uint16_t kVirtualAdapterVendors[] = {0x15ad, 0x80ee, 0x1af4, 0x1234,
                                           0x1b36, 0x1414, 0x1ab8, 0x5853};

// One maker's row, read by MakerOfGL, MakerOfAdapter and DriverPage. Unused places hold 0 or null,
// and a loop over them has to skip those.
struct SMakerRule {
    EMaker maker;
    uint16_t pciVendors[2];  // 0: unused
    const char* glNames[4];  // words in GL_VENDOR or GL_RENDERER; null: unused
    const char* windowsPage;
    const char* linuxPage;  // null: Mesa, updated through the distribution
};

// MakerOfGL takes the first row with a matching name, so the order decides for strings that name
// two makers. Unknown has no row, which is how RuleOf comes to return null for it.
const SMakerRule kMakers[] = {
    {EMaker::Nvidia,
     {0x10de, 0},
     {"NVIDIA", "GeForce", "Quadro", "nouveau"},
     "https://www.nvidia.com/Download/index.aspx",
     "https://www.nvidia.com/Download/index.aspx"},
    {EMaker::Amd,
     {0x1002, 0x1022},
     {"AMD", "ATI Technologies", "Advanced Micro Devices", "Radeon"},
     "https://www.amd.com/en/support",
     nullptr},
    {EMaker::Intel,
     {0x8086, 0},
     {"Intel", nullptr, nullptr, nullptr},
     "https://www.intel.com/content/www/us/en/support/detect.html",
     nullptr},
};

// AMD adapters that sit in the processor, by the marketing or code names
// the system gives them; every other AMD adapter counts as discrete.
const char* const kIntegratedAmdNames[] = {"Radeon(TM) Graphics",
                                           "Radeon Graphics",
                                           "Vega 3 Graphics",
                                           "Vega 6 Graphics",
                                           "Vega 8 Graphics",
                                           "Vega 10 Graphics",
                                           "Vega 11 Graphics",
                                           "Radeon 610M",
                                           "Radeon 660M",
                                           "Radeon 680M",
                                           "Radeon 740M",
                                           "Radeon 760M",
                                           "Radeon 780M",
                                           "Radeon 880M",
                                           "Radeon 890M",
                                           "Renoir",
                                           "Cezanne",
                                           "Lucienne",
                                           "Picasso",
                                           "Raven",
                                           "Rembrandt",
                                           "Phoenix",
                                           "Barcelo",
                                           "Mendocino",
                                           "Raphael",
                                           "Van Gogh",
                                           "Stoney",
                                           "Carrizo",
                                           "Kaveri",
                                           "Kabini",
                                           "Mullins",
                                           "Beema",
                                           "Trinity",
                                           "Richland",
                                           "Wrestler",
                                           "Hawk Point",
                                           "Strix Point",
                                           "Strix Halo"};

// Intel's discrete adapters.
const char* const kDiscreteIntelNames[] = {"Arc", "DG1", "DG2", "Iris Xe MAX"};

// How many different words (two or more letters or digits) of `names`
// occur in `text` as words.
size_t SharedWords(const std::string& names, const std::string& text) {
    // A set, so a word repeated in the vendor and the device name counts once.
    std::set<std::string> words;
    std::string word;
    // Runs one step past the end so that a word ending with the string is also checked. That step
    // reads no character, because the size test comes first.
    for (size_t i = 0; i <= names.size(); ++i) {
        const bool inWord = i < names.size() && std::isalnum(static_cast<unsigned char>(names[i]));
        if (inWord) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(names[i])));
        } else {
            // Single characters, such as the R of "(R)", would match by chance. For the names
            // "Navi 23 [Radeon RX 6600]" and the renderer "AMD Radeon RX 6600 (navi23)" the score
            // is 3: radeon, rx and 6600 count, while "navi" and "23" are not whole words in
            // "navi23".
            if (word.size() >= 2 && NamesWord(text, word.c_str())) {
                words.insert(word);
            }
            word.clear();
        }
    }
    return words.size();
}

// Listed from least to most capable. MoreCapable compares the values with >, so changing the order
// changes which adapter is preferred.
enum class EAdapterKind { Virtual, Other, Integrated, Discrete };

const SMakerRule* RuleOf(EMaker maker) {
    for (const SMakerRule& rule : kMakers) {
        if (rule.maker == maker) {
            return &rule;
        }
    }
    return nullptr;
}

// A PCI vendor ID, when there is one, settles the matter alone; the device name is searched only
// for an adapter without an ID.
bool IsVirtualAdapter(const SAdapterFacts& adapter) {
    for (uint16_t vendor : kVirtualAdapterVendors) {
        if (adapter.vendorId == vendor) {
            return true;
        }
    }
    return adapter.vendorId == 0 && NamesAny(adapter.deviceName, kVirtualRenderers);
}

EAdapterKind KindOf(const SAdapterFacts& adapter) {
    // Comes before the maker, because a virtual adapter's name may mention real hardware: without
    // an ID, "virgl (AMD Radeon RX 6600)" would otherwise count as a discrete AMD adapter.
    if (IsVirtualAdapter(adapter)) {
        return EAdapterKind::Virtual;
    }
    const std::string names = adapter.vendorName + " " + adapter.deviceName;
    switch (MakerOfAdapter(adapter)) {
        case EMaker::Nvidia:
            return EAdapterKind::Discrete;
        case EMaker::Amd:
            // The two makers have opposite defaults: an AMD name not in the table is discrete, an
            // Intel name not in the table is integrated. "Radeon RX 6600" is thus Discrete and
            // "Renoir" Integrated.
            return NamesAny(names, kIntegratedAmdNames) ? EAdapterKind::Integrated
                                                        : EAdapterKind::Discrete;
        case EMaker::Intel:
            return NamesAny(names, kDiscreteIntelNames) ? EAdapterKind::Discrete
                                                        : EAdapterKind::Integrated;
        case EMaker::Unknown:
            break;
    }
    // An unrecognised maker ranks above a virtual adapter and below an integrated one.
    return EAdapterKind::Other;
}

// What the situation rules look at.
struct SRuleFacts {
    // References to the arguments of DecideSituation, valid just for that call; a rule must not
    // keep them.
    const SDiagnosisInput& input;
    const std::vector<SFeatureResult>& rows;
    int preferredAdapter;
};

bool InRemoteSession(const SRuleFacts& f) {
    return f.input.remoteSession;
}

// Windows without its graphics maker's driver offers its own OpenGL 1.1.
bool OnWindowsOwnGL(const SRuleFacts& f) {
    // Both strings must agree. "GDI Generic" with "Microsoft Corporation" holds, since "Microsoft"
    // is a whole word there.
    return NamesWord(f.input.renderer, "GDI Generic") && NamesWord(f.input.vendor, "Microsoft");
}

bool OnSoftwareRenderer(const SRuleFacts& f) {
    return NamesAny(f.input.renderer, kSoftwareRenderers);
}

// The renderer names a virtual machine's graphics, or every adapter the
// system lists is a virtual machine's.
bool InVirtualMachine(const SRuleFacts& f) {
    if (NamesAny(f.input.renderer, kVirtualRenderers)) {
        return true;
    }
    // One real adapter is enough to say no. An empty list passes through the loop untouched, so
    // the return below has to rule it out: no adapters is no sign of a virtual machine.
    for (const SAdapterFacts& adapter : f.input.adapters) {
        if (!IsVirtualAdapter(adapter)) {
            return false;
        }
    }
    return !f.input.adapters.empty();
}

bool OnLesserAdapter(const SRuleFacts& f) {
    const int tested = f.input.testedAdapter;
    // The index checks must come first, as kNoAdapter is -1. The comparison is strict: a test on
    // an integrated adapter beside a discrete one holds, a test on one of two discrete adapters
    // does not.
    return tested != kNoAdapter && f.preferredAdapter != kNoAdapter &&
           MoreCapable(f.input.adapters[f.preferredAdapter], f.input.adapters[tested]);
}

bool SomeRowFails(const SRuleFacts& f) {
    for (const SFeatureResult& row : f.rows) {
        if (!row.Passed()) {
            return true;
        }
    }
    return false;
}

// Does not tell a failed row from one that runs through extensions. It relies on SomeRowFails
// standing before it in the table to take the failures.
bool SomeRowByExtension(const SRuleFacts& f) {
    for (const SFeatureResult& row : f.rows) {
        if (!row.passes) {
            return true;
        }
    }
    return false;
}

// Closes the table, so that the search in DecideSituation finds a rule for every input.
bool Always(const SRuleFacts&) {
    return true;
}

// The situations, most telling first: the first whose test holds decides.
// A remote session and Windows' own GL hide the hardware, so they come
// before everything the GL strings say; a software renderer before a
// virtual machine's, since the processor, not the machine, is then the
// cause of the slowness. `driverAction`: the advice is a driver from its
// maker, whose download page goes with it.
struct SSituationRule {
    ESituation situation;
    bool (*applies)(const SRuleFacts&);
    bool driverAction;
};
// A situation without a row here is never chosen, and AdvisesDriver says false for it. Always must
// stay last, as no rule after it would be reached.
const SSituationRule kSituationRules[] = {
    {ESituation::RemoteSession, InRemoteSession, false},
    {ESituation::NoDriver, OnWindowsOwnGL, true},
    {ESituation::SoftwareRenderer, OnSoftwareRenderer, true},
    {ESituation::VirtualMachine, InVirtualMachine, false},
    {ESituation::OtherAdapter, OnLesserAdapter, false},
    {ESituation::FeatureMissing, SomeRowFails, true},
    {ESituation::FeatureByExtension, SomeRowByExtension, true},
    {ESituation::AllPassed, Always, false},
};

}  // namespace

// Both strings are searched for each name, since either may be the one that tells: vendor "Mesa"
// matches no row, but renderer "Mesa Intel(R) UHD Graphics" gives Intel.
EMaker MakerOfGL(const std::string& vendor, const std::string& renderer) {
    for (const SMakerRule& rule : kMakers) {
        for (const char* name : rule.glNames) {
            if (name != nullptr && (NamesWord(vendor, name) || NamesWord(renderer, name))) {
                return rule.maker;
            }
        }
    }
    return EMaker::Unknown;
}

EMaker MakerOfAdapter(const SAdapterFacts& adapter) {
    // Names are used only when there is no ID. An ID found in no row gives Unknown, even if the
    // adapter's names mention a maker.
    if (adapter.vendorId == 0) {
        return MakerOfGL(adapter.vendorName, adapter.deviceName);
    }
    for (const SMakerRule& rule : kMakers) {
        for (uint16_t vendor : rule.pciVendors) {
            if (vendor != 0 && vendor == adapter.vendorId) {
                return rule.maker;
            }
        }
    }
    return EMaker::Unknown;
}

std::string DriverPage(EMaker maker, const std::string& platform) {
    const SMakerRule* rule = RuleOf(maker);
    if (rule == nullptr) {
        return std::string();
    }
    // Any platform but "WGL" gets the Linux page, which is null where the driver comes with Mesa;
    // the next line turns that into an empty string, because a std::string must not be built from
    // null.
    const char* page = platform == "WGL" ? rule->windowsPage : rule->linuxPage;
    return page != nullptr ? page : std::string();
}

bool MoreCapable(const SAdapterFacts& better, const SAdapterFacts& other) {
    return KindOf(better) > KindOf(other);
}

int PreferredAdapter(const std::vector<SAdapterFacts>& adapters) {
    int preferred = kNoAdapter;
    for (size_t i = 0; i < adapters.size(); ++i) {
        // The first adapter is taken whatever its kind, and a later one replaces it only if
        // strictly more capable. Intel integrated, NVIDIA, then a discrete AMD gives index 1:
        // NVIDIA beats Intel, and AMD merely equals it. An empty list gives kNoAdapter.
        if (preferred == kNoAdapter || MoreCapable(adapters[i], adapters[preferred])) {
            preferred = static_cast<int>(i);
        }
    }
    return preferred;
}

int FindTestedAdapter(const std::string& vendor, const std::string& renderer,
                      const std::vector<SAdapterFacts>& adapters) {
    const EMaker maker = MakerOfGL(vendor, renderer);
    // The renderer is checked as well as the maker, so that a software renderer whose strings
    // happen to name a maker is not taken for that maker's adapter.
    if (maker == EMaker::Unknown || NamesAny(renderer, kSoftwareRenderers)) {
        return kNoAdapter;
    }
    // Of the maker's adapters, the one with the most of its name's words in
    // the renderer string ("renoir", "6600"), the first of equals.
    int tested = kNoAdapter;
    size_t bestScore = 0;
    for (size_t i = 0; i < adapters.size(); ++i) {
        if (MakerOfAdapter(adapters[i]) != maker) {
            continue;
        }
        const size_t score =
            SharedWords(adapters[i].vendorName + " " + adapters[i].deviceName, renderer);
        // The first test lets a maker's adapter be taken with a score of 0, so a single match is
        // found even when its name shares no word with the renderer. For "AMD Radeon RX 6600", an
        // AMD adapter called "Renoir" scores 0 and is taken, then "Radeon RX 6600" scores 3 and
        // replaces it.
        if (tested == kNoAdapter || score > bestScore) {
            tested = static_cast<int>(i);
            bestScore = score;
        }
    }
    return tested;
}

ESituation DecideSituation(const SDiagnosisInput& input, const std::vector<SFeatureResult>& rows,
                           int preferredAdapter) {
    const SRuleFacts facts{input, rows, preferredAdapter};
    // Several rules may hold at once. With llvmpipe on a machine whose one adapter has vendor
    // 0x15ad, both the software and the virtual machine rule apply, and SoftwareRenderer wins by
    // standing first.
    for (const SSituationRule& rule : kSituationRules) {
        if (rule.applies(facts)) {
            return rule.situation;
        }
    }
    return ESituation::AllPassed;
}

// Looks the answer up in the table that chose the situation, so a rule and its need for a driver
// link are changed in one place.
bool AdvisesDriver(ESituation situation) {
    for (const SSituationRule& rule : kSituationRules) {
        if (rule.situation == situation) {
            return rule.driverAction;
        }
    }
    return false;
}
