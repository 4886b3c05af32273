// The diagnosis as the dialog shows it: the advice and "What to do" under
// the verdict, a reason under each row that has one, the window grown so
// that they fit on their pages, and Copy putting the run's summary on the
// clipboard. The diagnoses are written out here, not decided.
#include <gtest/gtest.h>

#include "tests/app/gui_support.h"

namespace {

// Bounds a wait for the toolkit's layout, which takes milliseconds.
constexpr int kLayoutWaitMs = 5000;

constexpr char kAdvice[] =
    "This driver lacks what some of the game's features need: install the newest driver from "
    "Intel; if an updated driver does not help, the graphics hardware is too old for them.";
constexpr char kLink[] = "https://www.intel.com/content/www/us/en/support/detect.html";
constexpr char kShadersWhy[] =
    "needs OpenGL 2.0, or the vertex- and fragment-shader extensions; this driver offers "
    "OpenGL 1.4";
constexpr char kWaterWhy[] = "needs shaders and framebuffer objects; this driver lacks shaders";
constexpr char kShadowsWhy[] =
    "needs shaders, framebuffer objects and array textures; this driver lacks shaders and array "
    "textures";

SDiagnosis OldIntelDriver() {
    SDiagnosis diagnosis;
    diagnosis.situation = ESituation::FeatureMissing;
    diagnosis.advice = kAdvice;
    diagnosis.link = kLink;
    diagnosis.reasons = {{EFeatureRow::Shaders, "Shaders", kShadersWhy},
                         {EFeatureRow::Water, "Water", kWaterWhy},
                         {EFeatureRow::Shadows, "Shadows", kShadowsWhy}};
    return diagnosis;
}

class DiagnosisDisplayTest : public testing::Test {
  protected:
    void SetUp() override { dialog = MakeShownDialog(nullptr); }
    void SelectPage(int page) {
        dialog->notebook->SetSelection(page);
        PumpEvents();
    }
    // Whether the control comes to lie wholly inside its page: the toolkit
    // resizes the window and lays the page out asynchronously.
    static bool ComesToFit(const wxWindow* control) {
        return RunEventsUntil([control] { return FitsOnItsPage(control); }, kLayoutWaitMs);
    }
    static bool FitsOnItsPage(const wxWindow* control) {
        const wxSize page = control->GetParent()->GetClientSize();
        const wxRect rect = control->GetRect();
        return rect.GetLeft() >= 0 && rect.GetTop() >= 0 && rect.GetRight() < page.GetWidth() &&
               rect.GetBottom() < page.GetHeight();
    }

    CDialogHolder dialog;
};

TEST_F(DiagnosisDisplayTest, TheAdviceAndWhatToDoStandUnderTheVerdictAndFit) {
    dialog->ShowDiagnosis(OldIntelDriver());
    PumpEvents();
    ASSERT_TRUE(dialog->adviceText->IsShown());
    EXPECT_EQ(UnwrappedLabel(dialog->adviceText), kAdvice);
    // Longer than the window is wide: wrapped, not cut.
    EXPECT_NE(dialog->adviceText->GetLabel().Find('\n'), wxNOT_FOUND);
    ASSERT_TRUE(dialog->adviceLink->IsShown());
    EXPECT_EQ(dialog->adviceLink->GetLabel(), "What to do");
    EXPECT_EQ(dialog->adviceLink->GetURL(), kLink);
    EXPECT_GT(dialog->adviceText->GetPosition().y, dialog->verdictText->GetRect().GetBottom());
    EXPECT_GT(dialog->adviceLink->GetPosition().y, dialog->adviceText->GetRect().GetBottom());
    EXPECT_TRUE(ComesToFit(dialog->adviceText));
    EXPECT_TRUE(ComesToFit(dialog->adviceLink));
    EXPECT_GT(dialog->GetSize().GetHeight(),
              dialog->FromDIP(CGloamTestDialog::kBasicSize).GetHeight());
    // Back from another page, the Basic page has room for them again.
    SelectPage(2);
    SelectPage(0);
    EXPECT_TRUE(ComesToFit(dialog->adviceLink));
}

TEST_F(DiagnosisDisplayTest, WhatADiagnosisLacksIsHiddenAndALaterOneReplacesAnEarlier) {
    dialog->ShowDiagnosis(OldIntelDriver());
    SDiagnosis software;
    software.situation = ESituation::SoftwareRenderer;
    software.advice = "The test ran on the processor.";
    dialog->ShowDiagnosis(software);
    PumpEvents();
    EXPECT_TRUE(dialog->adviceText->IsShown());
    EXPECT_EQ(dialog->adviceText->GetLabel(), "The test ran on the processor.");
    EXPECT_FALSE(dialog->adviceLink->IsShown());
    for (wxStaticText* why : dialog->WhyTexts()) {
        EXPECT_FALSE(why->IsShown());
        EXPECT_EQ(why->GetLabel(), "");
    }
    dialog->ShowDiagnosis(SDiagnosis());
    PumpEvents();
    EXPECT_FALSE(dialog->adviceText->IsShown());
    EXPECT_FALSE(dialog->adviceLink->IsShown());
}

TEST_F(DiagnosisDisplayTest, ReasonsStandUnderTheirRowsOnTheDetailPageAndFit) {
    dialog->ShowDiagnosis(OldIntelDriver());
    SelectPage(1);
    const struct {
        wxStaticText* why;
        const char* text;  // null: hidden
        wxWindow* above;   // the row's label
        wxWindow* below;   // the next row's first control, or null
    } rows[] = {
        {dialog->shadersWhy, kShadersWhy, dialog->shadersLabel, dialog->fboIcon},
        {dialog->fboWhy, nullptr, dialog->fboLabel, dialog->featuresLabel},
        {dialog->playerWhy, nullptr, dialog->playerLabel, dialog->waterIcon},
        {dialog->waterWhy, kWaterWhy, dialog->waterLabel, dialog->shadowsIcon},
        {dialog->shadowsWhy, kShadowsWhy, dialog->shadowsLabel, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text != nullptr ? row.text : "(hidden)");
        if (row.text == nullptr) {
            EXPECT_FALSE(row.why->IsShown());
            continue;
        }
        ASSERT_TRUE(row.why->IsShown());
        EXPECT_EQ(UnwrappedLabel(row.why), row.text);
        EXPECT_GT(row.why->GetPosition().y, row.above->GetRect().GetBottom());
        if (row.below != nullptr) {
            EXPECT_LT(row.why->GetRect().GetBottom(), row.below->GetPosition().y);
        }
        EXPECT_TRUE(ComesToFit(row.why));
    }
}

TEST_F(DiagnosisDisplayTest, CopyPutsTheSummaryOnTheClipboard) {
    EXPECT_FALSE(dialog->copyButton->IsEnabled());
    const wxString summary = wxString::FromUTF8(
        "Game will run: Yes\nOpenGL vendor: Intel\nOpenGL renderer: Intel 965GM \u00e4\n");
    dialog->SetSummary(summary);
    EXPECT_TRUE(dialog->copyButton->IsEnabled());
    SelectPage(2);
    dialog->ClickCopy();
    PumpEvents();
    EXPECT_EQ(ClipboardText(), summary);
}

}  // namespace
