// The verdict and the feature rows as the dialog shows them: tables of flag
// sets with the expected word, icons, note and exact log text, written out
// by hand rather than taken from the deciding code.
#include <gtest/gtest.h>

#include "app/status_icons.h"
#include "tests/app/gui_support.h"
#include "tests/support/capability_flags.h"
#include "tests/support/verdict_cases.h"

namespace {

// The bundle the dialog shows for an icon of the verdict and the rows.
const wxBitmapBundle& IconOf(EVerdictIcon icon) {
    // There is no default, so a compiler can warn when EVerdictIcon gains a value. Fail leaves by
    // break to the last return, which also gives every path a result.
    switch (icon) {
        case EVerdictIcon::Bonus:
            return iconBonus;
        case EVerdictIcon::Pass:
            return iconPass;
        case EVerdictIcon::Maybe:
            return iconMaybe;
        case EVerdictIcon::Fail:
            break;
    }
    return iconFail;
}

// Gives each test a fresh dialog, made without a web API client. Tests that run a table in one
// dialog must themselves reset whatever a call adds to or leaves alone.
class ResultDisplayTest : public testing::Test {
  protected:
    void SetUp() override { dialog = MakeShownDialog(nullptr); }
    wxString Log() const { return dialog->detailText->GetValue(); }

    CDialogHolder dialog;
};

TEST_F(ResultDisplayTest, ShowVerdictReplacesWordAndIconOnEveryCall) {
    // One dialog for the whole table: each verdict overwrites the last.
    for (const SVerdictCase& c : VerdictCases()) {
        SCOPED_TRACE(c.driver);
        dialog->ShowVerdict(c.flags);
        EXPECT_EQ(dialog->verdictText->GetLabel(), c.word);
        EXPECT_TRUE(Shows(dialog->verdictIcon, IconOf(c.icon)));
        EXPECT_EQ(dialog->verdictLabel->GetLabel(), "Game will run: ");
    }
    // Checked once after the loop: log lines add up, so text written for an earlier case would
    // still be here.
    EXPECT_EQ(Log(), "");
}

TEST_F(ResultDisplayTest, DescribeRequirementsListsNamesInAscendingOrder) {
    // The last row decides between two plausible orders: sorting without regard to case would put
    // "a" first, while by character code "B" (66) comes before "a" (97) and "b" (98). Empty
    // requirements give an empty text.
    const struct {
        CRequirements requirements;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{{"FBOs", true}}, "FBOs: true"},
        // Inserted out of order; upper case sorts before lower case.
        {{{"GL2.0", false}, {"ARB_vs", true}, {"ARB_fs", false}},
         "ARB_fs: false, ARB_vs: true, GL2.0: false"},
        {{{"Shaders", true}, {"GL3", false}, {"FBOs", true}, {"Array textures", false}},
         "Array textures: false, FBOs: true, GL3: false, Shaders: true"},
        {{{"b", true}, {"B", true}, {"a", false}}, "B: true, a: false, b: true"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CGloamTestDialog::DescribeRequirements(c.requirements), c.text);
    }
}

TEST_F(ResultDisplayTest, ShowTestResultPathsSetIconNoteAndLogLine) {
    const CRequirements requirements = {{"B", false}, {"A", true}};
    // A pass wins over reservations: the second row prints "PASS!" and leaves the note alone.
    // Reservations count only when the test did not pass; they then give "PASS?", a true result
    // and the reason in parentheses, "Because." becoming "(Because.)". Without them the row fails.
    // The requirements are printed whenever the row is not a plain pass.
    const struct {
        bool passes;
        bool reservations;
        bool result;
        const char* line;
        EVerdictIcon icon;
        const char* note;  // after the call; the note starts as "old"
    } cases[] = {
        {true, false, true, "Row: PASS!\n", EVerdictIcon::Pass, "old"},
        {true, true, true, "Row: PASS!\n", EVerdictIcon::Pass, "old"},
        {false, true, true, "Row: PASS? (A: true, B: false)\n", EVerdictIcon::Maybe, "(Because.)"},
        {false, false, false, "Row: FAIL! (A: true, B: false)\n", EVerdictIcon::Fail, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        dialog->detailText->Clear();
        dialog->shadersNote->SetLabel("old");
        // fboIcon and shadersNote serve as sample controls: the caller chooses which ones a row
        // changes, and the name "Row" has no part in it.
        const bool result = dialog->ShowTestResult("Row", c.passes, requirements, dialog->fboIcon,
                                                   c.reservations, "Because.", dialog->shadersNote);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Log(), c.line);
        EXPECT_TRUE(Shows(dialog->fboIcon, IconOf(c.icon)));
        EXPECT_EQ(dialog->shadersNote->GetLabel(), c.note);
    }
}

TEST_F(ResultDisplayTest, RowWithoutControlsOnlyWritesItsLogLine) {
    // Null pointers for the icon and the note mean that the row has none; the call must still
    // write its line. With no requirements a failure ends in an empty pair of parentheses.
    dialog->ShowTestResult("Every test passed test", false, CRequirements(), nullptr, false, "",
                           nullptr);
    dialog->ShowTestResult("Every test passed test", true, CRequirements(), nullptr, false, "",
                           nullptr);
    EXPECT_EQ(Log(), "Every test passed test: FAIL! ()\nEvery test passed test: PASS!\n");
    for (wxStaticBitmap* icon : dialog->StatusIcons()) {
        EXPECT_TRUE(Shows(icon, iconPending));
    }
}

enum class ERow { Pass, Maybe, Fail };

struct SRowsCase {
    const char* driver;
    SCapabilityFlags flags;
    ERow shaders, fbo, player, water, shadows;
    bool summary;
    const char* log;
};

// The flag sets separate the rules. EXT framebuffer objects count only together with blit, as the
// first two sets show, while the ARB extension is enough by itself. Version 3.0 passes every row
// with no extension at all.
std::vector<SRowsCase> RowsCases() {
    SCapabilityFlags gl15 = VersionFlags(1, 5);
    gl15.has_GL_ARB_vertex_shader = true;
    gl15.has_GL_ARB_fragment_shader = true;
    gl15.has_GL_EXT_framebuffer_object = true;
    gl15.has_GL_EXT_framebuffer_blit = true;
    // The texture array is there so that the shadows row fails for its framebuffer objects alone.
    SCapabilityFlags extFboNoBlit = VersionFlags(2, 1);
    extFboNoBlit.has_GL_EXT_framebuffer_object = true;
    extFboNoBlit.has_GL_EXT_texture_array = true;
    // One of the two shader extensions is not enough below GL 2.0. Framebuffer objects pass here,
    // so the water and shadows rows fail for the shaders alone.
    SCapabilityFlags oneShaderExtension = VersionFlags(1, 5);
    oneShaderExtension.has_GL_ARB_vertex_shader = true;
    oneShaderExtension.has_GL_ARB_framebuffer_object = true;
    oneShaderExtension.has_GL_EXT_texture_array = true;
    SCapabilityFlags gl20ArbFbo = VersionFlags(2, 0);
    gl20ArbFbo.has_GL_ARB_framebuffer_object = true;
    gl20ArbFbo.has_GL_EXT_texture_array = true;
    // Later rows build on earlier results: water needs shaders and framebuffer objects, the player
    // panel only the latter. Shaders that pass with reservations count as true, so in the GL 1.5
    // case with both ARB extensions water passes, and shadows fails for want of GL3 or array
    // textures. One failed row fails the summary, which has no requirements to print, hence "()".
    return {
        {"GL 3.0 with no extensions", VersionFlags(3, 0), ERow::Pass, ERow::Pass, ERow::Pass,
         ERow::Pass, ERow::Pass, true,
         "Shaders test: PASS!\n"
         "FBO test: PASS!\n"
         "Player panel test: PASS!\n"
         "Water test: PASS!\n"
         "Shadows test: PASS!\n"
         "Every test passed test: PASS!\n"},
        {"GL 1.5, ARB shaders, EXT fbo and blit, no texture array", gl15, ERow::Maybe, ERow::Pass,
         ERow::Pass, ERow::Pass, ERow::Fail, false,
         "Shaders test: PASS? (ARB_fs: true, ARB_vs: true, GL2.0: false)\n"
         "FBO test: PASS!\n"
         "Player panel test: PASS!\n"
         "Water test: PASS!\n"
         "Shadows test: FAIL! (Array textures: false, FBOs: true, GL3: false, Shaders: true)\n"
         "Every test passed test: FAIL! ()\n"},
        {"GL 2.1, EXT fbo without blit", extFboNoBlit, ERow::Pass, ERow::Fail, ERow::Fail,
         ERow::Fail, ERow::Fail, false,
         "Shaders test: PASS!\n"
         "FBO test: FAIL! (ARB_fbo: false, EXT_fbo: true, EXT_fbo_blit: false, GL3.0: false)\n"
         "Player panel test: FAIL! (FBOs: false)\n"
         "Water test: FAIL! (FBOs: false, Shaders: true)\n"
         "Shadows test: FAIL! (Array textures: true, FBOs: false, GL3: false, Shaders: true)\n"
         "Every test passed test: FAIL! ()\n"},
        {"GL 1.5, one shader extension only", oneShaderExtension, ERow::Fail, ERow::Pass,
         ERow::Pass, ERow::Fail, ERow::Fail, false,
         "Shaders test: FAIL! (ARB_fs: false, ARB_vs: true, GL2.0: false)\n"
         "FBO test: PASS!\n"
         "Player panel test: PASS!\n"
         "Water test: FAIL! (FBOs: true, Shaders: false)\n"
         "Shadows test: FAIL! (Array textures: true, FBOs: true, GL3: false, Shaders: false)\n"
         "Every test passed test: FAIL! ()\n"},
        {"GL 2.0, ARB fbo, texture array", gl20ArbFbo, ERow::Pass, ERow::Pass, ERow::Pass,
         ERow::Pass, ERow::Pass, true,
         "Shaders test: PASS!\n"
         "FBO test: PASS!\n"
         "Player panel test: PASS!\n"
         "Water test: PASS!\n"
         "Shadows test: PASS!\n"
         "Every test passed test: PASS!\n"},
        {"GL 1.1, nothing", SCapabilityFlags(), ERow::Fail, ERow::Fail, ERow::Fail, ERow::Fail,
         ERow::Fail, false,
         "Shaders test: FAIL! (ARB_fs: false, ARB_vs: false, GL2.0: false)\n"
         "FBO test: FAIL! (ARB_fbo: false, EXT_fbo: false, EXT_fbo_blit: false, GL3.0: false)\n"
         "Player panel test: FAIL! (FBOs: false)\n"
         "Water test: FAIL! (FBOs: false, Shaders: false)\n"
         "Shadows test: FAIL! (Array textures: false, FBOs: false, GL3: false, Shaders: false)\n"
         "Every test passed test: FAIL! ()\n"},
    };
}

const wxBitmapBundle& RowIcon(ERow row) {
    return row == ERow::Pass ? iconPass : row == ERow::Maybe ? iconMaybe : iconFail;
}

TEST_F(ResultDisplayTest, FeatureRowsShowIconsNoteAndExactLogLines) {
    for (const SRowsCase& c : RowsCases()) {
        SCOPED_TRACE(c.driver);
        // The log adds up and a note outlives its run, so both are reset for each case. The icons
        // need no reset, because each call sets the five row icons anew.
        dialog->detailText->Clear();
        dialog->shadersNote->SetLabel("");
        dialog->ShowFeatureRows(c.flags);
        EXPECT_EQ(Log(), c.log);
        EXPECT_TRUE(Shows(dialog->shadersIcon, RowIcon(c.shaders)));
        EXPECT_TRUE(Shows(dialog->fboIcon, RowIcon(c.fbo)));
        EXPECT_TRUE(Shows(dialog->playerIcon, RowIcon(c.player)));
        EXPECT_TRUE(Shows(dialog->waterIcon, RowIcon(c.water)));
        EXPECT_TRUE(Shows(dialog->shadowsIcon, RowIcon(c.shadows)));
        // Only the shaders row's "PASS?" path writes a note; fboNote never.
        EXPECT_EQ(dialog->shadersNote->GetLabel(), c.shaders == ERow::Maybe ? "(Extension.)" : "");
        EXPECT_EQ(dialog->fboNote->GetLabel(), "");
        // The rows leave the verdict alone.
        EXPECT_TRUE(Shows(dialog->verdictIcon, iconPending));
    }
}

TEST_F(ResultDisplayTest, NoteFromAnEarlierRunStaysWhenTheRowLaterPasses) {
    // No version is set, just the two ARB shader extensions, so the shaders row ends in "PASS?"
    // and writes the note.
    SCapabilityFlags extensions;
    extensions.has_GL_ARB_vertex_shader = true;
    extensions.has_GL_ARB_fragment_shader = true;
    dialog->ShowFeatureRows(extensions);
    EXPECT_EQ(dialog->shadersNote->GetLabel(), "(Extension.)");
    dialog->ShowFeatureRows(VersionFlags(3, 0));
    EXPECT_TRUE(Shows(dialog->shadersIcon, iconPass));
    // A plain pass does not touch the note, so the text from the first run stays, as "old" does in
    // the ShowTestResult table.
    EXPECT_EQ(dialog->shadersNote->GetLabel(), "(Extension.)");
}

}  // namespace
