/*
 * Holds the wording of a diagnosis and picks the sentence that fits the facts it is given.
 * AdviceSentence words the whole situation, with UpdateAction supplying the driver part, while
 * RowReasons goes through the feature rows and hands each one that did not pass fully to its own
 * helper. The helpers return fragments that start in lower case and carry no final full stop,
 * since callers set them after a label or inside a sentence. Nothing is kept between calls; each
 * text depends on the arguments alone.
 */
#include "diagnosis/player_texts.h"

#include "glload/gl_version.h"

namespace {

// How the player gets a newer driver, for the middle of a sentence.
std::string UpdateAction(const SAdviceFacts& facts) {
    // Every platform but "WGL" takes this branch. NVIDIA is the one maker with a driver page of
    // its own there; an AMD, Intel or unknown maker gets the Mesa advice.
    if (facts.platform != "WGL") {
        if (facts.maker == EMaker::Nvidia) {
            return "install NVIDIA's newest driver";
        }
        return "update Mesa, the graphics driver, through your distribution's updates";
    }
    // MakerName gives an empty string for Unknown, which would end the sentence after "from", so
    // this case has its own words.
    if (facts.maker == EMaker::Unknown) {
        return "install the newest driver from your graphics adapter's maker";
    }
    return std::string("install the newest driver from ") + MakerName(facts.maker);
}

// Ends several of the row reasons with what the driver has. Major 4 and minor 6 give "this driver
// offers OpenGL 4.6"; a negative minor leaves the point and the minor out.
std::string Offered(const std::string& version) {
    int major = 0;
    int minor = 0;
    if (!ParseGLVersion(version.c_str(), &major, &minor)) {
        return "this driver does not say which OpenGL it offers";
    }
    return "this driver offers OpenGL " + std::to_string(major) +
           (minor >= 0 ? "." + std::to_string(minor) : std::string());
}

// "a", "a and b", "a, b and c".
std::string JoinWithAnd(const std::vector<std::string>& parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            // The separator goes before a part, chosen by whether that part is the last. With
            // three parts, index 1 gets ", " and index 2 gets " and ", giving "a, b and c"; with
            // two, index 1 is already the last.
            text += i + 1 == parts.size() ? " and " : ", ";
        }
        text += parts[i];
    }
    return text;
}

std::string ShadersReason(const SFeatureResult& row, const SCapabilityFlags& f,
                          const std::string& offered) {
    // Called just for a row that did not pass fully. Reservations mean the shaders do run, through
    // extensions, so the text must not say that something is needed.
    if (row.reservations) {
        return "runs through the older shader extensions, where OpenGL 2.0 runs it fully; " +
               offered;
    }
    std::string has;
    // The flags differ when exactly one of the two extensions is there, and one alone is not
    // enough. With neither present the remark in brackets stays out.
    if (f.has_GL_ARB_vertex_shader != f.has_GL_ARB_fragment_shader) {
        has = f.has_GL_ARB_vertex_shader ? " (this driver has only the vertex-shader one)"
                                         : " (this driver has only the fragment-shader one)";
    }
    return "needs OpenGL 2.0, or the vertex- and fragment-shader extensions" + has + "; " + offered;
}

std::string FramebufferReason(const SCapabilityFlags& f, const std::string& offered) {
    // Explains a driver that has framebuffer objects in their EXT form and still fails the row,
    // because the separate blit extension is absent.
    const std::string has = f.has_GL_EXT_framebuffer_object && !f.has_GL_EXT_framebuffer_blit
                                ? " (this driver has the older one, without its blit part)"
                                : "";
    return "needs OpenGL 3.0, or the framebuffer-object extension" + has + "; " + offered;
}

// Takes the results of the two rows water builds on, not raw flags, so its reason agrees with
// theirs. Both false gives "lacks shaders and framebuffer objects".
std::string WaterReason(bool shaders, bool fbos) {
    std::vector<std::string> lacks;
    if (!shaders) {
        lacks.push_back("shaders");
    }
    if (!fbos) {
        lacks.push_back("framebuffer objects");
    }
    return "needs shaders and framebuffer objects; this driver lacks " + JoinWithAnd(lacks);
}

std::string ShadowsReason(bool shaders, bool fbos, const SCapabilityFlags& f,
                          const std::string& offered) {
    // With both foundations there, array textures are what is left to explain, so the text names
    // the version or extension that brings them. Otherwise it lists what is missing.
    if (shaders && fbos) {
        return "needs OpenGL 3.0, or the array-texture extension; " + offered;
    }
    std::vector<std::string> lacks;
    if (!shaders) {
        lacks.push_back("shaders");
    }
    if (!fbos) {
        lacks.push_back("framebuffer objects");
    }
    // Either OpenGL 3.0 or the extension brings array textures, so both must be absent to list
    // them. Shaders failing, framebuffer objects passing and neither flag set gives "lacks shaders
    // and array textures".
    if (!f.has_GL_VERSION_3_0 && !f.has_GL_EXT_texture_array) {
        lacks.push_back("array textures");
    }
    return "needs shaders, framebuffer objects and array textures; this driver lacks " +
           JoinWithAnd(lacks);
}

}  // namespace

const char* MakerName(EMaker maker) {
    switch (maker) {
        case EMaker::Nvidia:
            return "NVIDIA";
        case EMaker::Amd:
            return "AMD";
        case EMaker::Intel:
            return "Intel";
        case EMaker::Unknown:
            break;
    }
    // Empty rather than a word like "unknown": AdapterPlayerName tests for it and falls back to
    // the vendor name.
    return "";
}

const char* SituationHeadline(ESituation situation) {
    switch (situation) {
        case ESituation::RemoteSession:
            return "remote session";
        case ESituation::NoDriver:
            return "no graphics driver";
        case ESituation::SoftwareRenderer:
            return "software renderer";
        case ESituation::VirtualMachine:
            return "virtual machine";
        case ESituation::OtherAdapter:
            return "another graphics adapter should run the game";
        case ESituation::FeatureMissing:
            return "the driver lacks features";
        case ESituation::FeatureByExtension:
            return "features through older extensions";
        case ESituation::AllPassed:
            break;
    }
    return "everything the game needs is there";
}

std::string AdviceSentence(ESituation situation, const SAdviceFacts& facts) {
    switch (situation) {
        case ESituation::RemoteSession:
            return "This test ran in a remote session, which hides the computer's graphics "
                   "hardware: run it at the computer itself.";
        case ESituation::NoDriver:
            // The adapter name is empty when the system listed no adapter, so the sentence must do
            // without one.
            if (facts.adapter.empty()) {
                return "Windows has no graphics driver installed and offers only its own "
                       "OpenGL 1.1: install the driver from the maker of your graphics adapter.";
            }
            return "Windows has no driver for the " + facts.adapter +
                   " and offers only its own OpenGL 1.1: install the graphics driver from " +
                   (facts.maker == EMaker::Unknown ? std::string("its maker")
                                                   : std::string(MakerName(facts.maker))) +
                   ".";
        case ESituation::SoftwareRenderer:
            return "The test ran on the processor instead of a graphics adapter, so the game "
                   "would be far too slow: install or enable the graphics driver.";
        case ESituation::VirtualMachine:
            return "The test ran in a virtual machine, so the result says little about the "
                   "computer's real graphics hardware: run it on the computer itself.";
        case ESituation::OtherAdapter:
            // Both names are filled here, because the OtherAdapter rule holds only when the tested
            // and the preferred adapter are both known.
            return "The test ran on the " + facts.testedAdapter + ", but the game should use the " +
                   facts.adapter +
                   (facts.platform == "WGL"
                        ? ": choose it for the game under Settings, System, Display, Graphics."
                        : ": start the game with DRI_PRIME=1.");
        case ESituation::FeatureMissing:
            // UpdateAction's fragment sits between a colon and a semicolon here, so its results
            // must not bring their own punctuation at the end.
            return "This driver lacks what some of the game's features need: " +
                   UpdateAction(facts) +
                   "; if an updated driver does not help, the graphics hardware is too old for "
                   "them.";
        case ESituation::FeatureByExtension:
            return "Some of the game's features run only through older extensions: " +
                   UpdateAction(facts) + " to run them fully.";
        case ESituation::AllPassed:
            break;
    }
    return std::string();
}

std::vector<std::string> AdviceNotes(ESituation situation, const SAdviceFacts& facts) {
    std::vector<std::string> notes;
    // DRI_PRIME in the advice sentence is Mesa's switch; NVIDIA's own driver uses these variables
    // instead, so the log gives both ways. WGL has neither.
    if (situation == ESituation::OtherAdapter && facts.platform != "WGL") {
        notes.push_back(
            "With NVIDIA's own driver, start the game with __NV_PRIME_RENDER_OFFLOAD=1 "
            "__GLX_VENDOR_LIBRARY_NAME=nvidia instead.");
    }
    return notes;
}

const char* FeatureName(EFeatureRow row) {
    switch (row) {
        case EFeatureRow::Shaders:
            return "Shaders";
        case EFeatureRow::FramebufferObjects:
            return "Framebuffer objects";
        case EFeatureRow::PlayerPanel:
            return "Player screen";
        case EFeatureRow::Water:
            return "Water";
        case EFeatureRow::Shadows:
            return "Shadows";
        case EFeatureRow::Summary:
            break;
    }
    return "Every feature";
}

std::vector<SRowReason> RowReasons(const std::vector<SFeatureResult>& rows,
                                   const SCapabilityFlags& flags, const std::string& version) {
    // A first pass over the rows, since the reasons for water and shadows depend on these two
    // results wherever their rows stand. A list without one of these rows counts that feature as
    // present.
    bool shaders = true;
    bool fbos = true;
    for (const SFeatureResult& row : rows) {
        if (row.row == EFeatureRow::Shaders) {
            // Passed() also accepts a pass through extensions, so a feature that works that way is
            // not listed as lacking further down.
            shaders = row.Passed();
        } else if (row.row == EFeatureRow::FramebufferObjects) {
            fbos = row.Passed();
        }
    }
    const std::string offered = Offered(version);
    std::vector<SRowReason> reasons;
    for (const SFeatureResult& row : rows) {
        // Tests `passes`, not Passed(): a row that runs only through extensions still needs its
        // reason. The summary row has no feature of its own to explain.
        if (row.passes || row.row == EFeatureRow::Summary) {
            continue;
        }
        std::string text;
        switch (row.row) {
            case EFeatureRow::Shaders:
                text = ShadersReason(row, flags, offered);
                break;
            case EFeatureRow::FramebufferObjects:
                text = FramebufferReason(flags, offered);
                break;
            case EFeatureRow::PlayerPanel:
                text = "needs framebuffer objects, which this driver lacks";
                break;
            case EFeatureRow::Water:
                text = WaterReason(shaders, fbos);
                break;
            case EFeatureRow::Shadows:
                text = ShadowsReason(shaders, fbos, flags, offered);
                break;
            // Not reached, as the loop skips the summary row above; the case is there so that the
            // switch covers the whole enum.
            case EFeatureRow::Summary:
                break;
        }
        reasons.push_back({row.row, FeatureName(row.row), text});
    }
    return reasons;
}
