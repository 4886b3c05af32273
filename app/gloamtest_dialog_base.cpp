/*
 * Creates the main window's controls once, in the constructor, and connects their events as its
 * last step. The pages are built in the same order: NewPage makes the panel, controls are created
 * on it and placed in a sizer, and FinishPage measures the result before the page joins the
 * notebook. Basic and Detail place their controls in a grid from NewPageGrid, whose growing
 * columns are set after the cells. A derived class changes texts, icons and visibility later
 * through the member pointers set here. The destructor takes the connections back while the
 * controls still exist.
 */
#include "app/gloamtest_dialog_base.h"

#include <wx/gbsizer.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace {

// In pixels at 100 % scale; FromDIP gives the screen's pixels.
constexpr int kBorder = 5;

// The window tells which screen's scale applies: on Windows, a screen at 200 % turns 5 into 10.
int Border(const wxWindow* window) {
    return wxWindow::FromDIP(kBorder, window);
}

// Icons and notes of one page sit in a grid whose label and note columns may
// grow (set once the cells exist: a grid-bag sizer knows its columns only
// from its items).
wxGridBagSizer* NewPageGrid() {
    wxGridBagSizer* grid = new wxGridBagSizer(0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    return grid;
}

// Column 0, the icons, keeps its own width, and columns 1 and 2 share the spare width equally. An
// item must already reach column 2: verdictText does on Basic, the headings spanning columns 0 to
// 2 do on Detail.
void SetGrowableColumns(wxGridBagSizer* grid) {
    grid->AddGrowableCol(1);
    grid->AddGrowableCol(2);
}

// Starts without an image, and this class sets none, so the constructor measures the pages with
// empty icon cells.
wxStaticBitmap* NewBitmap(wxWindow* page) {
    return new wxStaticBitmap(page, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxDefaultSize, 0,
                              "staticBitmap");
}

wxStaticText* NewText(wxWindow* page, const wxString& label) {
    wxStaticText* text =
        new wxStaticText(page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // -1 sets no width limit: the label breaks only at its own "\n" until a caller wraps it to a
    // width.
    text->Wrap(-1);
    return text;
}

// A row's reason, under its label; empty and hidden until a run needs it.
wxStaticText* NewWhyText(wxWindow* page) {
    wxStaticText* text = NewText(page, wxEmptyString);
    text->Hide();
    return text;
}

void AddCell(wxGridBagSizer* grid, wxWindow* control, int row, int column, int columnSpan = 1) {
    grid->Add(control, wxGBPosition(row, column), wxGBSpan(1, columnSpan), wxALL, Border(control));
}

// A Detail row's icon spans its label's row and its reason's below, so the
// reason stands right under the label, beside the icon.
void AddRowIcon(wxGridBagSizer* grid, wxWindow* icon, int row) {
    // An icon at row 1 fills rows 1 and 2 of column 0, so the next feature can start at row 3 at
    // the earliest. A grid-bag sizer refuses an item that overlaps another.
    grid->Add(icon, wxGBPosition(row, 0), wxGBSpan(2, 1), wxALL, Border(icon));
}

// A reason has no border above: it belongs to the label over it.
void AddWhyCell(wxGridBagSizer* grid, wxWindow* why, int row) {
    grid->Add(why, wxGBPosition(row, 1), wxGBSpan(1, 2), wxLEFT | wxRIGHT | wxBOTTOM,
              Border(why));
}

wxPanel* NewPage(wxNotebook* notebook) {
    return new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                       "panel");
}

// Call it after the page's controls are in their sizers, since Layout and Fit work from what the
// sizer holds at that moment. SetSizer also hands the sizer to the page, which deletes it.
void FinishPage(wxPanel* page, wxBoxSizer* pageSizer) {
    page->SetSizer(pageSizer);
    page->Layout();
    pageSizer->Fit(page);
}

}  // namespace

CGloamTestDialogBase::CGloamTestDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    // Default sizes set neither a minimum nor a maximum, so a later resize to a page's own size is
    // not held back.
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    const int border = Border(this);
    wxBoxSizer* mainSizer = new wxBoxSizer(wxVERTICAL);

    notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");

    // Basic: the overall verdict.
    basicPage = NewPage(notebook);
    wxBoxSizer* basicSizer = new wxBoxSizer(wxVERTICAL);
    wxGridBagSizer* basicGrid = NewPageGrid();
    verdictIcon = NewBitmap(basicPage);
    AddCell(basicGrid, verdictIcon, 0, 0);
    verdictLabel = NewText(basicPage, "Game will run: ");
    // Only the point size comes from the system's normal font. wxNORMAL_FONT needs wxWidgets to be
    // initialised, so the dialog cannot be built earlier.
    verdictLabel->SetFont(wxFont(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT,
                                 wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString));
    AddCell(basicGrid, verdictLabel, 0, 1);
    verdictText = NewText(basicPage, wxEmptyString);
    AddCell(basicGrid, verdictText, 0, 2);
    adviceText = NewText(basicPage, wxEmptyString);
    adviceText->Hide();
    // Spans the icon, label and verdict columns, so that a long advice does not have to fit into
    // one of them.
    AddCell(basicGrid, adviceText, 1, 0, 3);
    adviceLink =
        new wxHyperlinkCtrl(basicPage, wxID_ANY, "What to do", wxEmptyString, wxDefaultPosition,
                            wxDefaultSize, wxHL_DEFAULT_STYLE, "adviceLink");
    adviceLink->Hide();
    AddCell(basicGrid, adviceLink, 2, 0, 3);
    SetGrowableColumns(basicGrid);
    basicSizer->Add(basicGrid, 1, wxEXPAND, border);
    FinishPage(basicPage, basicSizer);
    notebook->AddPage(basicPage, "Basic", true);

    // Detail: one row per graphics feature.
    detailPage = NewPage(notebook);
    wxBoxSizer* detailSizer = new wxBoxSizer(wxVERTICAL);
    wxGridBagSizer* detailGrid = NewPageGrid();
    boringLabel = NewText(detailPage, "Boring stuff:");
    // Grid rows of this page: headings at 0 and 5, then two rows per feature, the label's and its
    // reason's: shaders 1 and 2, framebuffer objects 3 and 4, player 6 and 7, water 8 and 9,
    // shadows 10 and 11. A feature added in between moves the numbers of all rows below it.
    AddCell(detailGrid, boringLabel, 0, 0, 3);
    shadersIcon = NewBitmap(detailPage);
    AddRowIcon(detailGrid, shadersIcon, 1);
    shadersLabel = NewText(detailPage, "Shaders. \n(Used for most effects)");
    AddCell(detailGrid, shadersLabel, 1, 1);
    shadersNote = NewText(detailPage, wxEmptyString);
    AddCell(detailGrid, shadersNote, 1, 2);
    shadersWhy = NewWhyText(detailPage);
    AddWhyCell(detailGrid, shadersWhy, 2);
    fboIcon = NewBitmap(detailPage);
    AddRowIcon(detailGrid, fboIcon, 3);
    fboLabel = NewText(detailPage, "Framebuffer objects. \n(Used for many effects)");
    AddCell(detailGrid, fboLabel, 3, 1);
    fboNote = NewText(detailPage, wxEmptyString);
    AddCell(detailGrid, fboNote, 3, 2);
    fboWhy = NewWhyText(detailPage);
    AddWhyCell(detailGrid, fboWhy, 4);
    featuresLabel = NewText(detailPage, "Game features:");
    AddCell(detailGrid, featuresLabel, 5, 0, 3);
    playerIcon = NewBitmap(detailPage);
    AddRowIcon(detailGrid, playerIcon, 6);
    playerLabel = NewText(detailPage, "Player screen and save screenshots");
    AddCell(detailGrid, playerLabel, 6, 1);
    playerWhy = NewWhyText(detailPage);
    AddWhyCell(detailGrid, playerWhy, 7);
    // Water is shown above Shadows although Shadows is created first; the
    // grid cells, not the creation order, decide the rows.
    waterIcon = NewBitmap(detailPage);
    AddRowIcon(detailGrid, waterIcon, 8);
    shadowsIcon = NewBitmap(detailPage);
    AddRowIcon(detailGrid, shadowsIcon, 10);
    shadowsLabel = NewText(detailPage, "Shadows");
    AddCell(detailGrid, shadowsLabel, 10, 1);
    waterLabel = NewText(detailPage, "Water");
    AddCell(detailGrid, waterLabel, 8, 1);
    waterWhy = NewWhyText(detailPage);
    AddWhyCell(detailGrid, waterWhy, 9);
    shadowsWhy = NewWhyText(detailPage);
    AddWhyCell(detailGrid, shadowsWhy, 11);
    SetGrowableColumns(detailGrid);
    detailSizer->Add(detailGrid, 1, wxEXPAND, border);
    FinishPage(detailPage, detailSizer);
    notebook->AddPage(detailPage, "Detail", false);

    // More Detail: the log of a run.
    moreDetailPage = NewPage(notebook);
    wxBoxSizer* moreDetailSizer = new wxBoxSizer(wxVERTICAL);
    // Read-only stops typing, not the program: text can still be appended from code.
    detailText =
        new wxTextCtrl(moreDetailPage, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                       wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "text");
    moreDetailSizer->Add(detailText, 1, wxEXPAND | wxALL, border);
    copyButton = new wxButton(moreDetailPage, wxID_ANY, "Copy", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "copyButton");
    copyButton->Disable();
    // No top border, because the log's own bottom border already makes the gap. Proportion 0 keeps
    // the button's height while the log above takes the rest.
    moreDetailSizer->Add(copyButton, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, border);
    FinishPage(moreDetailPage, moreDetailSizer);
    // The order of the AddPage calls gives the page numbers that notebook events carry: Basic 0,
    // Detail 1, More Detail 2.
    notebook->AddPage(moreDetailPage, "More Detail", false);

    // The notebook takes the height left over by the Test button, which sits outside it and so
    // stays visible on every page.
    mainSizer->Add(notebook, 1, wxEXPAND | wxALL, border);

    testButton = new wxButton(this, wxID_ANY, "Test!", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
    mainSizer->Add(testButton, 0, wxEXPAND | wxALL, border);

    // The size given to the constructor stands: no Fit.
    SetSizer(mainSizer);
    Layout();

    // The handlers are pointers to virtual members, so an event runs the derived class's override
    // although the base class connects it. Connecting after the pages are added keeps page changes
    // raised during construction away from OnPageChanged.
    Connect(wxEVT_CLOSE_WINDOW, wxCloseEventHandler(CGloamTestDialogBase::OnClose));
    // The last argument makes this dialog the object the handler runs on; without it the notebook
    // itself would be used as that object. The two buttons need it for the same reason.
    notebook->Connect(wxEVT_COMMAND_NOTEBOOK_PAGE_CHANGED,
                      wxNotebookEventHandler(CGloamTestDialogBase::OnPageChanged), nullptr, this);
    testButton->Connect(wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CGloamTestDialogBase::OnTest), nullptr, this);
    copyButton->Connect(wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CGloamTestDialogBase::OnCopy), nullptr, this);
}

// Each Disconnect repeats the event, handler and sink of its Connect, as otherwise no match is
// found. The controls are still alive here, since the wxWidgets base classes delete them after
// this body; events raised during that deletion then no longer reach a half-destroyed dialog.
CGloamTestDialogBase::~CGloamTestDialogBase() {
    Disconnect(wxEVT_CLOSE_WINDOW, wxCloseEventHandler(CGloamTestDialogBase::OnClose));
    notebook->Disconnect(wxEVT_COMMAND_NOTEBOOK_PAGE_CHANGED,
                         wxNotebookEventHandler(CGloamTestDialogBase::OnPageChanged), nullptr,
                         this);
    testButton->Disconnect(wxEVT_COMMAND_BUTTON_CLICKED,
                           wxCommandEventHandler(CGloamTestDialogBase::OnTest), nullptr, this);
    copyButton->Disconnect(wxEVT_COMMAND_BUTTON_CLICKED,
                           wxCommandEventHandler(CGloamTestDialogBase::OnCopy), nullptr, this);
}
