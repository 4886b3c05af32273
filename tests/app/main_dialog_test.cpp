// The main dialog as a real window: its controls and exact texts, the grid
// cells, the initial state, the sizes that follow the selected page, and
// closing. Expected texts, cells and sizes are written out here, not read
// from the dialog's code.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <wx/gbsizer.h>
#include <wx/weakref.h>

#include "app/status_icons.h"
#include "tests/app/gui_support.h"

namespace {

// Every test gets a new dialog from SetUp() and checks it through its public controls, so no state
// passes from one test to the next. Tests that change the page go through SelectPage(), which
// returns only after the pending events are handled; the checks that follow then see the finished
// layout.
class MainDialogTest : public testing::Test {
  protected:
    void SetUp() override { dialog = MakeShownDialog(nullptr); }
    // Selects a page the way a click on its tab does: the notebook sends the
    // page-changed event.
    void SelectPage(int page) {
        // SetSelection() is needed here: ChangeSelection() would switch the page without sending
        // the event, and the size that follows the page would not be set.
        dialog->notebook->SetSelection(page);
        PumpEvents();
    }

    // Owns the dialog until the fixture goes, except in the closing test, which releases it first.
    CDialogHolder dialog;
};

// Looks the control up in the sizer that holds it. A control in no sizer, or in one that is not a
// grid bag, gives (-1, -1), which equals no expected cell, so the comparison fails instead of a
// null pointer being used.
wxGBPosition CellOf(wxWindow* control) {
    wxGridBagSizer* grid = dynamic_cast<wxGridBagSizer*>(control->GetContainingSizer());
    return grid != nullptr ? grid->GetItemPosition(control) : wxGBPosition(-1, -1);
}

// Rows come first, then columns: a heading across the whole grid gives (1, 3).
wxGBSpan SpanOf(wxWindow* control) {
    wxGridBagSizer* grid = dynamic_cast<wxGridBagSizer*>(control->GetContainingSizer());
    return grid != nullptr ? grid->GetItemSpan(control) : wxGBSpan(-1, -1);
}

TEST_F(MainDialogTest, TitlePagesAndButtonCarryTheirExactTexts) {
    EXPECT_EQ(dialog->GetTitle(), "Harrowfield Awesome Duskward Compatibility Checker (tm)");
    // Asserted, not just expected, because the lines below ask for pages 0 to 2 by index.
    ASSERT_EQ(dialog->notebook->GetPageCount(), 3u);
    EXPECT_EQ(dialog->notebook->GetPageText(0), "Basic");
    EXPECT_EQ(dialog->notebook->GetPageText(1), "Detail");
    EXPECT_EQ(dialog->notebook->GetPageText(2), "More Detail");
    EXPECT_EQ(dialog->notebook->GetPage(0), dialog->basicPage);
    EXPECT_EQ(dialog->notebook->GetPage(1), dialog->detailPage);
    EXPECT_EQ(dialog->notebook->GetPage(2), dialog->moreDetailPage);
    EXPECT_EQ(dialog->testButton->GetLabel(), "Test!");
    // The button's parent is the dialog and not a page, so it stays in view whichever page is
    // selected.
    EXPECT_EQ(dialog->testButton->GetParent(), dialog.get());
    EXPECT_TRUE(dialog->testButton->IsEnabled());
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(dialog->HasFlag(wxCAPTION));
    EXPECT_TRUE(dialog->HasFlag(wxCLOSE_BOX));
}

TEST_F(MainDialogTest, EveryControlSitsInItsCellWithItsText) {
    struct SCell {
        wxWindow* control;
        wxWindow* page;
        const char* label;  // null: a bitmap or a note, checked elsewhere
        int row;
        int column;
        int columnSpan;
        int rowSpan = 1;
    };
    // Cells and labels as the layout lists them; the labels keep their
    // trailing spaces and line feeds. A Detail row's icon spans the row of
    // its reason below.
    const SCell cells[] = {
        {dialog->verdictIcon, dialog->basicPage, nullptr, 0, 0, 1},
        {dialog->verdictLabel, dialog->basicPage, "Game will run: ", 0, 1, 1},
        {dialog->verdictText, dialog->basicPage, "", 0, 2, 1},
        // The advice and its link under the verdict, across the page.
        {dialog->adviceText, dialog->basicPage, "", 1, 0, 3},
        {dialog->adviceLink, dialog->basicPage, nullptr, 2, 0, 3},
        {dialog->boringLabel, dialog->detailPage, "Boring stuff:", 0, 0, 3},
        {dialog->shadersIcon, dialog->detailPage, nullptr, 1, 0, 1, 2},
        {dialog->shadersLabel, dialog->detailPage, "Shaders. \n(Used for most effects)", 1, 1, 1},
        {dialog->shadersNote, dialog->detailPage, "", 1, 2, 1},
        {dialog->shadersWhy, dialog->detailPage, "", 2, 1, 2},
        {dialog->fboIcon, dialog->detailPage, nullptr, 3, 0, 1, 2},
        {dialog->fboLabel, dialog->detailPage, "Framebuffer objects. \n(Used for many effects)", 3,
         1, 1},
        {dialog->fboNote, dialog->detailPage, "", 3, 2, 1},
        {dialog->fboWhy, dialog->detailPage, "", 4, 1, 2},
        {dialog->featuresLabel, dialog->detailPage, "Game features:", 5, 0, 3},
        {dialog->playerIcon, dialog->detailPage, nullptr, 6, 0, 1, 2},
        {dialog->playerLabel, dialog->detailPage, "Player screen and save screenshots", 6, 1, 1},
        {dialog->playerWhy, dialog->detailPage, "", 7, 1, 2},
        // Water above Shadows, although Shadows' controls are created first.
        {dialog->waterIcon, dialog->detailPage, nullptr, 8, 0, 1, 2},
        {dialog->waterLabel, dialog->detailPage, "Water", 8, 1, 1},
        {dialog->waterWhy, dialog->detailPage, "", 9, 1, 2},
        {dialog->shadowsIcon, dialog->detailPage, nullptr, 10, 0, 1, 2},
        {dialog->shadowsLabel, dialog->detailPage, "Shadows", 10, 1, 1},
        {dialog->shadowsWhy, dialog->detailPage, "", 11, 1, 2},
    };
    for (const SCell& cell : cells) {
        SCOPED_TRACE(cell.label != nullptr ? cell.label : "(bitmap)");
        EXPECT_EQ(cell.control->GetParent(), cell.page);
        EXPECT_EQ(CellOf(cell.control), wxGBPosition(cell.row, cell.column));
        EXPECT_EQ(SpanOf(cell.control), wxGBSpan(cell.rowSpan, cell.columnSpan));
        if (cell.label != nullptr) {
            EXPECT_EQ(static_cast<wxStaticText*>(cell.control)->GetLabel(),
                      wxString::FromUTF8(cell.label));
        }
    }
    // The rows appear top to bottom in row order: Water's icon above Shadows'.
    EXPECT_LT(dialog->waterIcon->GetPosition().y, dialog->shadowsIcon->GetPosition().y);
    EXPECT_LT(dialog->waterLabel->GetPosition().y, dialog->shadowsLabel->GetPosition().y);
}

TEST_F(MainDialogTest, LogIsAnEmptyReadOnlyMultilineTextOnTheMoreDetailPage) {
    EXPECT_EQ(dialog->detailText->GetParent(), dialog->moreDetailPage);
    EXPECT_TRUE(dialog->detailText->IsMultiLine());
    EXPECT_FALSE(dialog->detailText->IsEditable());
    EXPECT_EQ(dialog->detailText->GetValue(), "");
    // Copy sits under the log and has nothing to copy before a run.
    EXPECT_EQ(dialog->copyButton->GetParent(), dialog->moreDetailPage);
    EXPECT_EQ(dialog->copyButton->GetLabel(), "Copy");
    EXPECT_FALSE(dialog->copyButton->IsEnabled());
}

TEST_F(MainDialogTest, StartsOnBasicAt400x145WithSixPendingIcons) {
    EXPECT_EQ(dialog->notebook->GetSelection(), 0);
    EXPECT_EQ(dialog->GetSize(), wxSize(400, 145));
    for (wxStaticBitmap* icon : dialog->StatusIcons()) {
        EXPECT_TRUE(Shows(icon, iconPending));
    }
    EXPECT_EQ(dialog->verdictText->GetLabel(), "");
    EXPECT_EQ(dialog->shadersNote->GetLabel(), "");
    EXPECT_EQ(dialog->fboNote->GetLabel(), "");
    // No advice, link or reason before a run.
    EXPECT_FALSE(dialog->adviceText->IsShown());
    EXPECT_FALSE(dialog->adviceLink->IsShown());
    for (wxStaticText* why : dialog->WhyTexts()) {
        EXPECT_FALSE(why->IsShown());
    }
}

// Starting from page 0, the six steps make each possible switch once: 0-1, 1-0, 0-2, 2-1, 1-2 and
// 2-0. A step that named the page already selected would change nothing and test nothing.
TEST_F(MainDialogTest, PageChangesSetTheSizeOfThatPage) {
    // (page selected, expected size): Basic shows the verdict only.
    const struct {
        int page;
        wxSize size;
    } steps[] = {
        {1, wxSize(400, 360)}, {0, wxSize(400, 145)}, {2, wxSize(400, 360)},
        {1, wxSize(400, 360)}, {2, wxSize(400, 360)}, {0, wxSize(400, 145)},
    };
    // Taken before the first switch: a new size must not move the window.
    const wxPoint position = dialog->GetPosition();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.page);
        SelectPage(step.page);
        EXPECT_EQ(dialog->notebook->GetSelection(), step.page);
        EXPECT_EQ(dialog->GetSize(), step.size);
        EXPECT_EQ(dialog->GetPosition(), position);
    }
}

TEST_F(MainDialogTest, UserResizeStandsUntilThePageChanges) {
    // 500x300 matches neither page size, so the check below can't pass through a resize by the
    // dialog itself.
    dialog->SetSize(500, 300);
    PumpEvents();
    EXPECT_EQ(dialog->GetSize(), wxSize(500, 300));
    SelectPage(2);
    EXPECT_EQ(dialog->GetSize(), wxSize(400, 360));
}

TEST_F(MainDialogTest, ClosingDestroysTheDialogAndLeavesNoTopLevelWindow) {
    // The weak reference turns null when the window is deleted, so it can be asked afterwards,
    // while a plain pointer would dangle.
    wxWeakRef<wxWindow> alive(dialog.get());
    // The holder gives up ownership because closing deletes the dialog; otherwise it would be
    // deleted twice.
    CTestDialog* closing = dialog.release();
    EXPECT_TRUE(closing->Close());
    // A top-level window's Destroy() puts the deletion off until events are handled, so the dialog
    // may outlive Close() until this call.
    PumpEvents();
    EXPECT_EQ(alive.get(), nullptr);
    // With no top-level window left the application's event loop ends.
    EXPECT_TRUE(wxTopLevelWindows.IsEmpty());
}

TEST_F(MainDialogTest, CarriesTheProgramsIconAtEverySizeOfItsIconFile) {
    // The sizes of app/icons/gloamtest.ico (on Windows read from the
    // program's resources), which title bar, task bar and window switcher
    // choose from.
    const wxIconBundle& icons = dialog->GetIcons();
    ASSERT_FALSE(icons.IsEmpty());
    std::vector<int> sizes;
    for (size_t i = 0; i < icons.GetIconCount(); ++i) {
        const wxIcon icon = icons.GetIconByIndex(i);
        ASSERT_TRUE(icon.IsOk());
        EXPECT_EQ(icon.GetWidth(), icon.GetHeight());
        sizes.push_back(icon.GetWidth());
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
}

TEST(StatusIconsTest, AllFiveDecodeTo32x32WithTransparentCorners) {
    const wxBitmapBundle* icons[kStatusIconCount] = {&iconBonus, &iconFail, &iconMaybe, &iconPass,
                                                     &iconPending};
    for (int i = 0; i < kStatusIconCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(icons[i]->IsOk());
        // Laid out at 32 x 32, whatever larger images the bundle holds.
        EXPECT_EQ(icons[i]->GetDefaultSize(), wxSize(32, 32));
        const wxBitmap bitmap = icons[i]->GetBitmap(wxSize(32, 32));
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetSize(), wxSize(32, 32));
        const wxImage image = bitmap.ConvertToImage();
        ASSERT_TRUE(image.HasAlpha());
        EXPECT_EQ(image.GetAlpha(0, 0), 0);
        EXPECT_EQ(image.GetAlpha(31, 31), 0);
        for (int j = 0; j < i; ++j) {
            EXPECT_FALSE(bitmap.IsSameAs(icons[j]->GetBitmap(wxSize(32, 32))));
        }
    }
}

TEST(StatusIconsTest, ScreensAt150And200PercentGetImagesDrawnAtTheirSize) {
    // A bundle offers a scale's own size only when it holds an image of that
    // size; without one it settles for a smaller image (at 150 %) or an
    // enlarged 32 px one.
    const wxBitmapBundle* icons[kStatusIconCount] = {&iconBonus, &iconFail, &iconMaybe, &iconPass,
                                                     &iconPending};
    const struct {
        double scale;
        int size;
    } cases[] = {{1.0, 32}, {1.5, 48}, {2.0, 64}};
    for (int i = 0; i < kStatusIconCount; ++i) {
        for (const auto& entry : cases) {
            SCOPED_TRACE(testing::Message() << "icon " << i << " at " << entry.scale);
            const wxSize size(entry.size, entry.size);
            EXPECT_EQ(icons[i]->GetPreferredBitmapSizeAtScale(entry.scale), size);
            const wxImage image = icons[i]->GetBitmap(size).ConvertToImage();
            ASSERT_EQ(image.GetSize(), size);
            ASSERT_TRUE(image.HasAlpha());
            EXPECT_EQ(image.GetAlpha(0, 0), 0);
            EXPECT_EQ(image.GetAlpha(entry.size - 1, entry.size - 1), 0);
        }
    }
}

}  // namespace
