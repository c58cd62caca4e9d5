// The page commands and the page list's decisions, with scripted prompts and recorded frames: deleting keeps
// a page whichever way it is asked for, drops copy and move pages and shapes, renaming keeps the input box's
// rule, and the list's pictures follow the page events.

#include <gtest/gtest.h>

#include <functional>

#include "../EditorFakes.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/models/MainController.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/ViewCommands.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Bitmap32.h"

namespace {

// The tests drive a real document and editor state through the controller's context, with fake
// services and frames. Members are built in declaration order, so the four parts exist before
// Controller takes them. Ctx refers into Controller, so it must stay declared after it.
class PageCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeUnits();
        // Events are bound before NewDocument, so page events raised by NewDocument already reach
        // the controller and the page list.
        Controller.BindDocumentEvents();
        Document.NewDocument();
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
    }

    // Queues one prompt the fake services must see, matched by text and type and answered with
    // answer. Any left over fails in TearDown.
    void Expect(const std::string& text, TMsgDlgType type, TModalResult answer)
    {
        Services.ExpectedPrompts.push_back({text, type, answer});
    }
    // Pages named A, B, C... with the first current.
    void MakePages(const std::string& names)
    {
        while (Document.PageCount() < static_cast<int>(names.size())) Document.AddPage();
        // Pages are only ever added, never removed. Callers therefore trim back to one page
        // between rounds. Example: "ABC" on a one-page document adds two pages and names them A,
        // B, C.
        for (size_t i = 0; i < names.size(); ++i)
            Document.GetPage(static_cast<int>(i))->SetName(std::string(1, names[i]));
        Document.SetCurrentPageIndex(0);
    }
    // Names are joined with no separator, so "ABPage 3" reads A, B, then "Page 3".
    std::string Names() const
    {
        std::string names;
        for (int i = 0; i < Document.PageCount(); ++i) names += Document.GetPage(i)->GetName();
        return names;
    }
    // The frame value of lvThumbs stands for the list's selection, as a list of row numbers.
    void Select(std::initializer_list<int> rows)
    {
        QVariantList list;
        for (int row : rows) list.push_back(row);
        Frames.SetValue(ctl::lvThumbs, list);
    }
    size_t ListRows()
    {
        // A list with no recorded items counts as zero rows.
        return Frames.ReadState(ctl::lvThumbs).Items.value_or(std::vector<std::string>{}).size();
    }

    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    TMainController Controller{TEditorContext{Document, State, Services, Frames}};
    TEditorContext& Ctx = Controller.Context();
};

// Every way the user asks to delete pages.
const std::pair<const char*, std::function<void(TEditorContext&)>> kDeleteEntries[] = {
    {"menu", mnuDeletePageClick},
    {"ribbon", AdvGBtnDeleteClick},
    {"Delete key", [](TEditorContext& ctx) { EXPECT_TRUE(lvThumbsKeyDown(ctx, Qt::Key_Delete)); }},
};

}  // namespace

// Each entry is tried on a single page and on all three pages selected. Both times the information
// prompt appears and no page goes.
TEST_F(PageCommandsTest, NoEntryPointDeletesTheLastPageOrEveryPage)
{
    for (const auto& [entry, run] : kDeleteEntries) {
        SCOPED_TRACE(entry);
        MakePages("A");
        Select({0});
        Expect(std::string(kCannotDeletePagesText), mtInformation, mrOk);
        run(Ctx);
        EXPECT_EQ(Names(), "A");

        MakePages("ABC");
        Select({0, 1, 2});
        Expect(std::string(kCannotDeletePagesText), mtInformation, mrOk);
        run(Ctx);
        EXPECT_EQ(Names(), "ABC");
        while (Document.PageCount() > 1) Document.DeletePage(1);
    }
}

// Any selection of two or more pages asks with a count; a single page is asked about by name.
// Selection order does not matter: {2, 0} gets the same question as {0, 2}. Only mrYes deletes,
// and No and Cancel keep all four pages. Example: Yes on rows 0 and 2 of ABCD leaves BD, with one
// list row per page.
TEST_F(PageCommandsTest, DeletingSelectedPagesAsksAndHonoursTheAnswer)
{
    struct TCase {
        std::initializer_list<int> Selected;
        std::string Question;
        TModalResult Answer;
        std::string Left;
    };
    const TCase cases[] = {
        {{0, 2}, "Do you really want to delete 2 pages?", mrYes, "BD"},
        {{2, 0}, "Do you really want to delete 2 pages?", mrNo, "ABCD"},
        {{0, 2}, "Do you really want to delete 2 pages?", mrCancel, "ABCD"},
        {{1}, "Do you really want to delete B?", mrYes, "ACD"},
    };
    for (const auto& [entry, run] : kDeleteEntries)
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(entry) + " " + c.Question + " " + c.Left);
            MakePages("ABCD");
            Select(c.Selected);
            Expect(c.Question, mtConfirmation, c.Answer);
            run(Ctx);
            EXPECT_EQ(Names(), c.Left);
            EXPECT_EQ(ListRows(), c.Left.size()) << "the list has a row per page";
            while (Document.PageCount() > 1) Document.DeletePage(1);
        }
}

TEST_F(PageCommandsTest, DroppingAThumbnailOnAnotherMovesOrWithCtrlCopiesThePage)
{
    MakePages("ABCD");
    lvThumbsStartDrag(Ctx, 0);
    EXPECT_TRUE(lvThumbsDragOver(Ctx, false));
    // Ctrl (true) drops a copy of A before row 2: ABCD becomes ABCAD. The copy at row 2 is
    // selected, and the drag state is back to none with index -1.
    lvThumbsDragDrop(Ctx, 2, true, "");
    EXPECT_EQ(Names(), "ABCAD");
    EXPECT_EQ(State.FDragSource, TDragSource::None);
    EXPECT_EQ(State.FDragIndex, -1);
    EXPECT_EQ(SelectedThumbnails(Ctx), std::vector<int>{2});

    while (Document.PageCount() > 1) Document.DeletePage(1);
    MakePages("ABCD");
    lvThumbsStartDrag(Ctx, 0);
    // Without Ctrl, A moves to index 2: ABCD becomes BCAD.
    lvThumbsDragDrop(Ctx, 2, false, "");
    EXPECT_EQ(Names(), "BCAD");

    // A drop outside every row only ends the drag.
    lvThumbsStartDrag(Ctx, 0);
    lvThumbsDragDrop(Ctx, -1, false, "");
    EXPECT_EQ(Names(), "BCAD");
    EXPECT_EQ(State.FDragKind, TDragKind::None);
}

// The shape is selected and its XML is the drag text. Dropping on its own page's thumbnail leaves
// both pages as they were.
TEST_F(PageCommandsTest, ShapesDroppedOnAnotherPageMoveOrCopyThereAsOneUndoStep)
{
    MakePages("AB");
    auto shape = std::make_unique<TdtpRectangleShape>();
    TdtpShape* rectangle = shape.get();
    Document.AddShape(std::move(shape));
    rectangle->SetSelected(true);
    // A known clipboard text shows whether the drop went through the clipboard; each round asserts
    // it is unchanged.
    Services.Clipboard = "what the user copied";
    const std::string xml = Document.GetSelectionXml();

    // On its own page's thumbnail nothing happens.
    EXPECT_TRUE(lvThumbsDragOver(Ctx, true));
    lvThumbsDragDrop(Ctx, 0, false, xml);
    EXPECT_EQ(Document.CurrentPageIndex(), 0);
    EXPECT_EQ(Document.GetPage(0)->ShapeCount(), 1);
    EXPECT_EQ(Document.GetPage(1)->ShapeCount(), 0);

    struct TCase {
        bool Copy;
        int LeftOnA;
    };
    // Moving leaves nothing on A, copying leaves one shape. Either way the target page becomes
    // current and holds one shape.
    for (const TCase c : {TCase{false, 0}, TCase{true, 1}}) {
        SCOPED_TRACE(c.Copy ? "copy" : "move");
        Document.SetCurrentPageIndex(0);
        // The shape is selected again each round, so the drop starts from a known selection after
        // the previous round's undo.
        Document.GetPage(0)->GetShape(0)->SetSelected(true);
        EXPECT_TRUE(lvThumbsDragOver(Ctx, true));
        lvThumbsDragDrop(Ctx, 1, c.Copy, xml);
        EXPECT_EQ(Document.CurrentPageIndex(), 1);
        EXPECT_EQ(Document.GetPage(0)->ShapeCount(), c.LeftOnA);
        EXPECT_EQ(Document.GetPage(1)->ShapeCount(), 1);
        EXPECT_EQ(Services.Clipboard, "what the user copied");
        EXPECT_EQ(State.FDragSource, TDragSource::None);

        // One undo takes the whole drop back.
        Document.Undo();
        EXPECT_EQ(Document.GetPage(0)->ShapeCount(), 1);
        EXPECT_EQ(Document.GetPage(1)->ShapeCount(), 0);
    }
}

// All three rename routines ask with "caption|prompt|current name" and store the answer exactly as
// typed, spaces included. The list row follows.
TEST_F(PageCommandsTest, RenamingKeepsTheNameWhenTheAnswerIsBlank)
{
    MakePages("AB");
    Document.SetCurrentPageIndex(1);
    Services.InputAnswer = "  Logo two ";
    for (TRoutine rename : {mnuEditPageNameClick, AdvGBtnEditNameClick, AdvGlowButton14Click}) {
        Services.InputQueries.clear();
        // The name is reset to B each round, so every routine's query shows B.
        Document.GetPage(1)->SetName("B");
        rename(Ctx);
        EXPECT_EQ(Services.InputQueries, std::vector<std::string>{"Page name|Enter Page name|B"});
        EXPECT_EQ(Document.GetPage(1)->GetName(), "  Logo two ") << "the answer as typed";
        EXPECT_EQ(Frames.ReadState(ctl::lvThumbs).Items->at(1), "  Logo two ");
    }
    // A whitespace-only answer, no answer at all (reset), and a whitespace-only in-place edit all
    // leave the name as it was. A non-blank edit of row 0 renames that page.
    Services.InputAnswer = "   ";
    mnuEditPageNameClick(Ctx);
    Services.InputAnswer.reset();
    mnuEditPageNameClick(Ctx);
    lvThumbsEdited(Ctx, 1, " \t ");
    EXPECT_EQ(Document.GetPage(1)->GetName(), "  Logo two ");
    lvThumbsEdited(Ctx, 0, "First");
    EXPECT_EQ(Names(), "First  Logo two ");
}

TEST_F(PageCommandsTest, AddingStepsAndTheListFollow)
{
    MakePages("AB");
    // A page added at the end gets its default name from the new page count, "Page 3".
    mnuAddPageEndClick(Ctx);
    EXPECT_EQ(Names(), "ABPage 3");
    Document.SetCurrentPageIndex(1);
    // Adding at the current location inserts at index 1 and keeps that index current, so the old B
    // moves to index 2.
    mnuAddPageCurrentLocationClick(Ctx);
    EXPECT_EQ(Document.PageCount(), 4);
    EXPECT_EQ(Document.CurrentPageIndex(), 1);
    EXPECT_EQ(Document.GetPage(2)->GetName(), "B");
    EXPECT_TRUE(lvThumbsKeyDown(Ctx, Qt::Key_Insert));
    EXPECT_EQ(Document.PageCount(), 5);
    EXPECT_EQ(ListRows(), 5u);

    Document.SetCurrentPageIndex(0);
    // Previous on the first page and Next on the last page leave the current page where it is.
    // Next also shows the left dock panel.
    mnuPreviousPageClick(Ctx);
    EXPECT_EQ(Document.CurrentPageIndex(), 0);
    AdvGBtnNextClick(Ctx);
    EXPECT_EQ(Document.CurrentPageIndex(), 1);
    EXPECT_TRUE(Frames.FrameVisible(frames::dockpanelLeft1));
    Document.SetCurrentPageIndex(4);
    mnuNextPageClick(Ctx);
    EXPECT_EQ(Document.CurrentPageIndex(), 4);

    // A user's selection makes its page current; one set from code does not.
    Select({2});
    lvThumbsChange(Ctx);
    EXPECT_EQ(Document.CurrentPageIndex(), 2);
    // While UpdatingControls is set, a selection change counts as made by code and does not move
    // the current page.
    State.UpdatingControls = true;
    Select({3});
    lvThumbsChange(Ctx);
    EXPECT_EQ(Document.CurrentPageIndex(), 2);
}

TEST_F(PageCommandsTest, EveryAddingPathShowsTheRefusalPastTheLastPage)
{
    // Filling the document is no user's doing: the list follows only the commands below.
    Document.OnPageChanged = nullptr;
    // OnPageChanged is cleared before filling the document to the limit, so the list does not
    // follow those pages. Events are then bound again for the commands under test.
    Document.SetPageCount(kMaxPageCount);
    Controller.BindDocumentEvents();
    const std::string refusal = "A document holds at most 9999 pages";
    // Each adding path must show the error refusal once: the three routines, the Insert key, and a
    // Ctrl page drop. The page count still ends at kMaxPageCount.
    for (TRoutine add : {mnuAddPageEndClick, AdvGBtnNewClick, mnuAddPageCurrentLocationClick}) {
        Expect(refusal, mtError, mrOk);
        add(Ctx);
    }
    Expect(refusal, mtError, mrOk);
    lvThumbsKeyDown(Ctx, Qt::Key_Insert);
    Expect(refusal, mtError, mrOk);
    lvThumbsStartDrag(Ctx, 0);
    lvThumbsDragDrop(Ctx, 1, true, "");
    EXPECT_EQ(Document.PageCount(), kMaxPageCount);
}

TEST_F(PageCommandsTest, ThePicturesShowEveryPageMadeHereDrawnAtOnce)
{
    // Pictures follow from here on. NewDocument's page plus two additions make three pictures, and
    // each new one is drawn at once at 80x60.
    SetUpThumbnailList(Ctx);
    Document.AddPage();
    Document.AddPage();
    auto& pictures = State.ilThumbs.Pictures;
    ASSERT_EQ(pictures.size(), 3u);
    ASSERT_NE(pictures[2], nullptr) << "a new page shows its thumbnail, not the placeholder";
    EXPECT_EQ(pictures[2]->Width(), 80);
    EXPECT_EQ(pictures[2]->Height(), 60);
    // Inserting at the front moves the pictures along and draws the new page's.
    Document.InsertPage(0);
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_NE(pictures[0], nullptr);
    EXPECT_NE(pictures[3], nullptr);
    EXPECT_EQ(ListRows(), 4u);
}

// Each box starts opposite to its expected result, so the check proves Canvas sets it. hmPattern
// checks only Transparent and hmGrid only the grid.
TEST_F(PageCommandsTest, CanvasSetsTheBoxesByTheHelperMethod)
{
    struct TCase {
        TdtpHelperMethodType Method;
        bool Transparent;
        bool Grid;
    };
    const TCase cases[] = {{hmPattern, true, false}, {hmGrid, false, true}, {hmNone, false, false}};
    for (const TCase& c : cases) {
        Frames.SetChecked(ctl::ChkTransparent, !c.Transparent);
        Frames.SetChecked(ctl::chkShwGrid, !c.Grid);
        // The lambda holds c by reference, so a new one replaces it before the run that follows
        // the loop.
        Services.OnPreferences = [&](TPreferencesPage) { Document.SetHelperMethod(c.Method); };
        AdvGlowButton15Click(Ctx);
        EXPECT_EQ(Frames.Checked(ctl::ChkTransparent), c.Transparent);
        EXPECT_EQ(Frames.Checked(ctl::chkShwGrid), c.Grid);
    }
    Frames.SetChecked(ctl::ChkTransparent, true);
    Frames.SetChecked(ctl::chkShwGrid, true);
    // hmDots leaves both checked boxes as they were. That makes four preferences runs in all:
    // three cases plus this one.
    Services.OnPreferences = [&](TPreferencesPage) { Document.SetHelperMethod(hmDots); };
    AdvGlowButton15Click(Ctx);
    EXPECT_TRUE(Frames.Checked(ctl::ChkTransparent));
    EXPECT_TRUE(Frames.Checked(ctl::chkShwGrid));
    EXPECT_EQ(Services.PreferencesRuns.size(), 4u);

    // This option hides the AdvFormatText frame and opens preferences on the CanvasSetup page.
    AdvToolBar4OptionClick(Ctx);
    EXPECT_FALSE(Frames.FrameVisible(frames::AdvFormatText));
    EXPECT_EQ(Services.PreferencesRuns.back(), TPreferencesPage::CanvasSetup);
}

TEST_F(PageCommandsTest, CheckItemsFollowEachOtherAndTheDocument)
{
    // The automatic-thumbnail item sets the document's AutoPageUpdate. Preview and Info mirror
    // each other: checking Preview checks Info, and unchecking Info unchecks Preview.
    Frames.SetChecked(cmd::mnuAutomaticThumbnail, true);
    mnuAutomaticThumbnailClick(Ctx);
    EXPECT_TRUE(Document.AutoPageUpdate());
    Frames.SetChecked(cmd::mnuPreview, true);
    mnuPreviewClick(Ctx);
    EXPECT_TRUE(Frames.Checked(cmd::mnuInfo));
    Frames.SetChecked(cmd::mnuInfo, false);
    mnuInfoClick(Ctx);
    EXPECT_FALSE(Frames.Checked(cmd::mnuPreview));
}
