// The edit and arrange commands and the canvas's keys and drags over a document without a window: the arrow
// keys' moves and sizes, keys that belong to the window's commands, lock and hide, Group, the projective
// texts' spacing through the clipboard, pasted texts finished at whole millimetres, drops on the canvas and
// the right button.

#include <gtest/gtest.h>

#include <memory>

#include "../EditorFakes.h"
#include "SelectionCommandsFixture.h"
#include "editor/commands/EditCommands.h"
#include "editor/models/MainController.h"
#include "engine/dtpEffectShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpProjectiveText.h"
#include "engine/shapes/dtpTextShape.h"

namespace {

// Key codes of the four arrow keys, as the handlers receive them.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// A fixture over a document with no window, with helpers that build shapes and leave the undo
// history empty.
class EditCommandsTest : public SelectionCommandsFixture {
protected:
    void SetUp() override
    {
        // The fixture's own setup must run before the document is configured here.
        SelectionCommandsFixture::SetUp();
        // The document's own clipboard: no window, no system clipboard.
        Document.SetUseClipboard(false);
        // Routes the document's key events to the canvas handlers, as a window would. The tests
        // can then press keys with Document.KeyDown and KeyUp. The key is passed by reference so a
        // handler can zero it and take it away from the document.
        Document.OnKeyDown = [this](TdtpDocument*, int& key, TShiftState shift) {
            CanvasKeyDown(Ctx, key, shift);
        };
        Document.OnKeyUp = [this](TdtpDocument*, int& key, TShiftState shift) {
            CanvasKeyUp(Ctx, key, shift);
        };
    }

    // Adds a rectangle, selected by default, with the given bounds. Clearing undo afterwards means
    // UndoCount and Undo see only the test's own actions.
    TdtpRectangleShape* Rect(float left, float top, float width, float height, bool selected = true)
    {
        TdtpRectangleShape* shape = Add<TdtpRectangleShape>(selected);
        shape->SetDocBounds(left, top, width, height);
        Document.ClearUndo();
        return shape;
    }
    // Adds a projective text with the given character spacing and a 20.3 mm height. The paste test
    // checks that height back bit for bit.
    TdtpProjectiveText* Projective(float spacing, bool selected = true)
    {
        auto* text = Add<TdtpProjectiveText>(selected);
        text->SetText(u"Sigil");
        text->SetCharacterSpacing(spacing);
        text->SetDocBounds(20, 30, 60, 20.3f);
        Document.ClearUndo();
        return text;
    }
    // Returns the document's shapes in index order.
    std::vector<TdtpShape*> Shapes() const
    {
        std::vector<TdtpShape*> shapes;
        for (int i = 0; i < Document.ShapeCount(); ++i) shapes.push_back(Document.GetShape(i));
        return shapes;
    }
};

// ---- Arrow keys ----

struct TNudgeCase {
    const char* What;
    int Key;
    TShiftState Shift;
    float Width, Height;
    // When set, the case turns on preserve-aspect with Ratio as width over height.
    bool Aspect;
    float Ratio;
    float MaxSize;  // the shape's own limit; 0 for none
    // The expected bounds after the key press.
    float Left, Top, NewWidth, NewHeight;
};
// A 5 mm grid; every shape starts at (10, 10).
constexpr TNudgeCase kNudges[] = {
    {"Ctrl+Right moves a grid step", kRight, ssCtrl, 20, 10, false, 0, 0, 15, 10, 20, 10},
    {"Right moves 1 mm", kRight, 0, 20, 10, false, 0, 0, 11, 10, 20, 10},
    {"Ctrl+Up moves a grid step up", kUp, ssCtrl, 20, 10, false, 0, 0, 10, 5, 20, 10},
    {"Left moves 1 mm left", kLeft, 0, 20, 10, false, 0, 0, 9, 10, 20, 10},
    {"Down moves 1 mm down", kDown, 0, 20, 10, false, 0, 0, 10, 11, 20, 10},
    {"Ctrl wins over Shift", kDown, ssCtrl | ssShift, 20, 10, false, 0, 0, 10, 15, 20, 10},
    {"Shift+Up at 5.5 mm would leave 0.5", kUp, ssShift, 20, 5.5f, false, 0, 0, 10, 10, 20, 5.5f},
    {"Shift+Up at 6.5 mm leaves 1.5", kUp, ssShift, 20, 6.5f, false, 0, 0, 10, 10, 20, 1.5f},
    {"Shift+Left at 6 mm wide would leave 1", kLeft, ssShift, 6, 10, false, 0, 0, 10, 10, 6, 10},
    {"Shift+Down at 1398 mm passes 1400", kDown, ssShift, 20, 1398, false, 0, 0, 10, 10, 20, 1398},
    {"Shift+Down at 1395 mm reaches 1400", kDown, ssShift, 20, 1395, false, 0, 0, 10, 10, 20, 1400},
    {"Shift+Right keeps the aspect", kRight, ssShift, 20, 10, true, 2, 0, 10, 10, 25, 12.5f},
    {"Shift+Down keeps the aspect", kDown, ssShift, 20, 10, true, 2, 0, 10, 10, 30, 15},
    {"Shift+Up keeps the aspect", kUp, ssShift, 20, 10, true, 2, 0, 10, 10, 10, 5},
    {"Shift+Right stops at the shape's 200 mm", kRight, ssShift, 198, 10, false, 0, 200, 10, 10, 198, 10},
    {"Shift+Right up to the shape's 200 mm", kRight, ssShift, 195, 10, false, 0, 200, 10, 10, 200, 10},
};

// Each case below traces its numbers against the 5 mm grid set on the next line. Ctrl+Right gives
// 10 to 15. Shift+Up at 6.5 leaves 1.5, but at 5.5 the change to 0.5 is refused. Shift+Down at
// 1395 reaches 1400, while 1398 would pass 1400 and stays. With ratio 2, Shift+Right makes width
// 25 and height 12.5. Shift+Down makes height 15 and width 30.
TEST_F(EditCommandsTest, ArrowKeysMoveAndResizeByTheTable)
{
    Document.CurrentPage()->SetGridSize(5);
    for (const TNudgeCase& c : kNudges) {
        SCOPED_TRACE(c.What);
        // Each case starts on an empty page with one selected rectangle.
        Document.CurrentPage()->ClearShapes();
        TdtpRectangleShape* shape = Rect(10, 10, c.Width, c.Height);
        // The size limit is applied to both width and height; 0 leaves the shape without one.
        shape->Constraints().MaxWidth = shape->Constraints().MaxHeight = c.MaxSize;
        if (c.Aspect) {
            shape->SetPreserveAspect(true);
            shape->SetAspectRatio(c.Ratio);
        }
        Document.KeyDown(c.Key, c.Shift);
        EXPECT_FLOAT_EQ(shape->DocLeft(), c.Left);
        EXPECT_FLOAT_EQ(shape->DocTop(), c.Top);
        EXPECT_FLOAT_EQ(shape->DocWidth(), c.NewWidth);
        EXPECT_FLOAT_EQ(shape->DocHeight(), c.NewHeight);
    }
}

// One arrow press moving two selected shapes is a single undo step. The first Undo takes back only
// the 1 mm Down. The second puts both shapes back from the 5 mm Ctrl+Right, and the unselected
// shape never moves.
TEST_F(EditCommandsTest, OneArrowPressOnSeveralShapesIsOneUndoStep)
{
    TdtpShape* a = Rect(10, 10, 20, 10);
    TdtpShape* b = Rect(40, 10, 20, 10);
    TdtpShape* unselected = Rect(70, 10, 20, 10, false);
    Document.KeyDown(kRight, ssCtrl);
    EXPECT_FLOAT_EQ(a->DocLeft(), 15);
    EXPECT_FLOAT_EQ(b->DocLeft(), 45);
    EXPECT_FLOAT_EQ(unselected->DocLeft(), 70);
    Document.KeyDown(kDown, 0);
    Document.Undo();
    EXPECT_FLOAT_EQ(a->DocTop(), 10);
    EXPECT_FLOAT_EQ(b->DocTop(), 10);
    EXPECT_FLOAT_EQ(a->DocLeft(), 15);
    EXPECT_FLOAT_EQ(b->DocLeft(), 45);
    Document.Undo();
    EXPECT_FLOAT_EQ(a->DocLeft(), 10);
    EXPECT_FLOAT_EQ(b->DocLeft(), 40);
}

// Ctrl+A, Z, Y, C, V and X are the window's shortcuts; on the canvas they run nothing besides.
TEST_F(EditCommandsTest, CommandKeysRunNothingOnTheCanvas)
{
    // Copy fills the document's clipboard, and one Right press makes the only undo step. For each
    // Ctrl letter, CanvasKeyDown must zero the key, so the document's own KeyDown that follows
    // does nothing. Shape count, selection, undo count and position therefore stay as they were.
    TdtpShape* shape = Rect(10, 10, 20, 10);
    Rect(40, 10, 20, 10, false);
    mnuCopyClick(Ctx);
    Document.KeyDown(kRight, 0);
    ASSERT_EQ(Document.UndoCount(), 1);
    for (int letter : {'A', 'Z', 'Y', 'C', 'V', 'X'}) {
        int key = letter;
        CanvasKeyDown(Ctx, key, ssCtrl);
        EXPECT_EQ(key, 0) << char(letter);
        Document.KeyDown(letter, ssCtrl);
    }
    EXPECT_EQ(Document.ShapeCount(), 2);
    EXPECT_EQ(Document.SelectedCount(), 1);
    EXPECT_EQ(Document.UndoCount(), 1);
    EXPECT_FLOAT_EQ(shape->DocLeft(), 11);
    // Without Ctrl a letter stays the document's.
    int key = 'V';
    CanvasKeyDown(Ctx, key, 0);
    EXPECT_EQ(key, 'V');
}

// ---- Lock and hide ----

TEST_F(EditCommandsTest, LockAllThenUnlockAllMakesEveryShapeSelectableAgain)
{
    // Lock All locks selected and unselected shapes alike, and Unlock All frees both.
    TdtpShape* a = Rect(10, 10, 20, 10);
    TdtpShape* b = Rect(40, 10, 20, 10, false);
    mnuLockAllClick(Ctx);
    EXPECT_FALSE(a->AllowSelect());
    EXPECT_FALSE(b->AllowSelect());
    mnuUnlockAllClick(Ctx);
    EXPECT_TRUE(a->AllowSelect());
    EXPECT_TRUE(b->AllowSelect());
}

// Lock acts on the selected shape only. Lock All then locks the other, yet the first stays flagged
// selected. Unlock frees that flagged shape and leaves the other locked.
TEST_F(EditCommandsTest, UnlockActsOnLockedShapesStillFlaggedSelected)
{
    TdtpShape* flagged = Rect(10, 10, 20, 10);
    TdtpShape* other = Rect(40, 10, 20, 10, false);
    mnuLockClick(Ctx);
    EXPECT_FALSE(flagged->AllowSelect());
    EXPECT_TRUE(other->AllowSelect());
    mnuLockAllClick(Ctx);
    ASSERT_TRUE(flagged->Selected());
    mnuUnlockClick(Ctx);
    EXPECT_TRUE(flagged->AllowSelect());
    EXPECT_FALSE(other->AllowSelect());
}

// Hide acts on the selected shape, Hide All on the rest, and Unhide All shows both again.
TEST_F(EditCommandsTest, HideAndUnhideSelectedAndAll)
{
    TdtpShape* a = Rect(10, 10, 20, 10);
    TdtpShape* b = Rect(40, 10, 20, 10, false);
    mnuHideClick(Ctx);
    EXPECT_FALSE(a->Visible());
    EXPECT_TRUE(b->Visible());
    mnuHideAllClick(Ctx);
    EXPECT_FALSE(b->Visible());
    mnuUnhideAllClick(Ctx);
    EXPECT_TRUE(a->Visible());
    EXPECT_TRUE(b->Visible());
    b->SetSelected(true);
    b->SetVisible(false);
    mnuUnHideClick(Ctx);
    EXPECT_FALSE(b->Visible()) << "a hidden shape is no longer selected";
}

// Hiding, locking and stacking order are user actions that one Undo takes back.
TEST_F(EditCommandsTest, LockHideAndOrderAreEachOneUndoStep)
{
    // Lock All, Hide All and Bring to Front are each taken back by a single Undo. Bringing a, at
    // index 0, to the front moves it to index 1, and Undo restores the first order.
    TdtpShape* a = Rect(10, 10, 20, 10);
    TdtpShape* b = Rect(40, 10, 20, 10, false);
    mnuLockAllClick(Ctx);
    Document.Undo();
    EXPECT_TRUE(a->AllowSelect());
    EXPECT_TRUE(b->AllowSelect());

    mnuHideAllClick(Ctx);
    Document.Undo();
    EXPECT_TRUE(a->Visible());
    EXPECT_TRUE(b->Visible());

    a->SetSelected(true);
    mnuBringToFrontClick(Ctx);
    ASSERT_EQ(Document.GetShape(1), a);
    Document.Undo();
    EXPECT_EQ(Document.GetShape(0), a);
    EXPECT_EQ(Document.GetShape(1), b);
}

// ---- Group ----

TEST_F(EditCommandsTest, GroupHasTheStackANameAndTheLimitsAndOneUndoUngroups)
{
    // Grouping the two selected rectangles leaves one group shape with 12 effect slots, all
    // disabled. The group is named Group1, limited to 200 by 200, and selection sync is on. One
    // Undo brings back both rectangles in their first order.
    Rect(10, 10, 20, 10);
    Rect(40, 30, 20, 10);
    mnuGroupClick(Ctx);
    ASSERT_EQ(Document.ShapeCount(), 1);
    auto* group = dynamic_cast<TdtpGroupShape*>(Document.GetShape(0));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->EffectCount(), 12);
    for (int slot = 0; slot < 12; ++slot) EXPECT_FALSE(group->GetEffect(slot)->Enabled()) << slot;
    EXPECT_EQ(group->Name(), "Group1");
    EXPECT_FLOAT_EQ(group->Constraints().MaxWidth, 200);
    EXPECT_FLOAT_EQ(group->Constraints().MaxHeight, 200);
    EXPECT_TRUE(State.SelectionSyncOn);

    Document.Undo();
    ASSERT_EQ(Document.ShapeCount(), 2);
    EXPECT_EQ(Document.GetShape(0)->ClassName(), std::string("TdtpRectangleShape"));
    EXPECT_FLOAT_EQ(Document.GetShape(1)->DocTop(), 30);
}

// Group with nothing selected neither changes the shapes nor adds an undo step.
TEST_F(EditCommandsTest, GroupWithNothingSelectedChangesNothing)
{
    Rect(10, 10, 20, 10, false);
    mnuGroupClick(Ctx);
    EXPECT_EQ(Document.ShapeCount(), 1);
    EXPECT_EQ(Document.UndoCount(), 0);
}

// ---- The clipboard ----

TEST_F(EditCommandsTest, ProjectiveTextKeepsItsSpacingThroughCutAndPaste)
{
    // Cut and paste bring back the projective text's 2.5 spacing. The stored 20.3 height is
    // compared with EXPECT_EQ, so the pasted height must match bit for bit.
    TdtpProjectiveText* text = Projective(2.5f);
    mnuCutClick(Ctx);
    ASSERT_EQ(Document.ShapeCount(), 0);
    mnuPasteClick(Ctx);
    ASSERT_EQ(Document.ShapeCount(), 1);
    auto* pasted = dynamic_cast<TdtpProjectiveText*>(Document.GetShape(0));
    ASSERT_NE(pasted, nullptr);
    EXPECT_FLOAT_EQ(pasted->CharacterSpacing(), 2.5f);
    // The layout nudge ends at the stored height, exactly.
    EXPECT_EQ(pasted->DocHeight(), 20.3f);
    (void)text;
    // Paste and its fix-ups are one undo step.
    Document.Undo();
    EXPECT_EQ(Document.ShapeCount(), 0);
}

TEST_F(EditCommandsTest, MorePastedShapesThanRememberedKeepTheirSpacing)
{
    // Copy remembers one spacing for each of the two selected shapes. A Ctrl key press with only
    // the rectangle selected cuts that to one entry. The paste still adds both copied shapes, and
    // the projective text, at index 3, keeps 2.5.
    TdtpShape* rect = Rect(10, 10, 20, 10);
    Projective(2.5f);
    mnuCopyClick(Ctx);
    ASSERT_EQ(State.RememberedSpacing.size(), 2u);
    // A key on the canvas with only the rectangle selected remembers one shape.
    Document.ClearSelection();
    rect->SetSelected(true);
    Document.KeyDown(17, ssCtrl);
    ASSERT_EQ(State.RememberedSpacing.size(), 1u);
    mnuPasteClick(Ctx);
    ASSERT_EQ(Document.ShapeCount(), 4);
    auto* pasted = dynamic_cast<TdtpProjectiveText*>(Document.GetShape(3));
    ASSERT_NE(pasted, nullptr);
    EXPECT_FLOAT_EQ(pasted->CharacterSpacing(), 2.5f);
}

TEST_F(EditCommandsTest, ReleasingCtrlVFinishesPastedTextsAtWholeMillimetresInThePastesStep)
{
    // Autosize is off, so the 40.4 by 20.6 bounds hold until the paste is finished.
    auto* text = Add<TdtpTextShape>();
    text->SetText(u"Sigil");
    text->SetAutoSize(false);
    text->SetDocBounds(10, 10, 40.4f, 20.6f);
    TdtpShape* rect = Rect(60, 10, 20.4f, 10.6f);
    mnuCopyClick(Ctx);
    mnuPasteClick(Ctx);
    // Releasing Ctrl+V rounds each pasted text to the nearest millimetre: 40.4 gives 40 and 20.6
    // gives 21. The pasted rectangle keeps 20.4. One Undo removes both pasted shapes, so the
    // rounding belongs to the paste's step, and the original text keeps 40.4.
    Document.KeyUp('V', ssCtrl);
    ASSERT_EQ(Document.ShapeCount(), 4);
    TdtpShape* pastedText = Document.GetShape(2);
    EXPECT_FLOAT_EQ(pastedText->DocWidth(), 40);
    EXPECT_FLOAT_EQ(pastedText->DocHeight(), 21);
    EXPECT_FLOAT_EQ(Document.GetShape(3)->DocWidth(), 20.4f) << "only texts are rounded";
    Document.Undo();
    EXPECT_EQ(Document.ShapeCount(), 2);
    EXPECT_FLOAT_EQ(text->DocWidth(), 40.4f);
    (void)rect;
}

// Duplicate and Delete change nothing while nothing is selected. Once a shape is selected,
// Duplicate adds one copy, which one Undo removes.
TEST_F(EditCommandsTest, DuplicateAndDeleteNeedASelection)
{
    Rect(10, 10, 20, 10, false);
    mnuDuplicateClick(Ctx);
    mnuObjectDeleteClick(Ctx);
    EXPECT_EQ(Document.ShapeCount(), 1);
    Document.GetShape(0)->SetSelected(true);
    mnuDuplicateClick(Ctx);
    EXPECT_EQ(Document.ShapeCount(), 2);
    Document.Undo();
    EXPECT_EQ(Document.ShapeCount(), 1);
}

// Select All selects both shapes without adding an undo step.
TEST_F(EditCommandsTest, SelectAllSelectsEveryShapeOfThePage)
{
    Rect(10, 10, 20, 10, false);
    Rect(40, 10, 20, 10, false);
    mnuSelectAllClick(Ctx);
    EXPECT_EQ(Document.SelectedCount(), 2);
    EXPECT_EQ(Document.UndoCount(), 0);
}

// ---- Dragging shapes onto the canvas ----

TEST_F(EditCommandsTest, CtrlDropOnTheCanvasKeepsTheOriginalsAndAddsCopies)
{
    // Starting a drag records the focused shape, its index 0 and page 0. Ctrl over the canvas
    // gives the copy cursor, and the drop keeps the original at index 0 and adds a copy. It also
    // resets the drag source to None, and one Undo removes the copy.
    TdtpShape* original = Rect(10, 10, 20, 10);
    Document.SetFocusedShape(original);
    const std::string xml = Document.GetSelectionXml();
    CanvasStartDrag(Ctx);
    EXPECT_EQ(State.FDragItem, original);
    EXPECT_EQ(State.FDragIndex, 0);
    EXPECT_EQ(State.FDragStartPage, 0);
    ASSERT_TRUE(CanvasDragOver(Ctx, ssCtrl));
    EXPECT_EQ(Document.DragCursor(), TdtpDocument::kDragCursorCopy);
    CanvasDragDrop(Ctx, ssCtrl, xml);
    ASSERT_EQ(Document.ShapeCount(), 2);
    EXPECT_EQ(Document.GetShape(0), original);
    EXPECT_EQ(State.FDragSource, TDragSource::None);
    Document.Undo();
    EXPECT_EQ(Document.ShapeCount(), 1);
}

TEST_F(EditCommandsTest, PlainDropMovesTheShapesAsTheDragsXml)
{
    // A plain drop moves the selected shape. It comes back from the drag's XML at the top of the
    // stack, still at left 10 and still selected, while the unselected shape moves down to index
    // 0. Undo restores the first order.
    Rect(10, 10, 20, 10);
    Rect(40, 10, 20, 10, false);
    const std::string xml = Document.GetSelectionXml();
    CanvasStartDrag(Ctx);
    ASSERT_TRUE(CanvasDragOver(Ctx, 0));
    EXPECT_EQ(Document.DragCursor(), TdtpDocument::kDragCursorMove);
    CanvasDragDrop(Ctx, 0, xml);
    ASSERT_EQ(Document.ShapeCount(), 2);
    EXPECT_FLOAT_EQ(Document.GetShape(0)->DocLeft(), 40);
    EXPECT_FLOAT_EQ(Document.GetShape(1)->DocLeft(), 10);
    EXPECT_TRUE(Document.GetShape(1)->Selected());
    EXPECT_FALSE(Document.CanPaste()) << "the shapes travel as the drag's XML, not through a clipboard";
    Document.Undo();
    ASSERT_EQ(Document.ShapeCount(), 2);
    EXPECT_FLOAT_EQ(Document.GetShape(0)->DocLeft(), 10);
}

TEST_F(EditCommandsTest, ADragThatDidNotStartOnTheCanvasIsNotTaken)
{
    // Without CanvasStartDrag, DragOver refuses the drag and the drop adds nothing.
    Rect(10, 10, 20, 10);
    EXPECT_FALSE(CanvasDragOver(Ctx, 0));
    CanvasDragDrop(Ctx, 0, Document.GetSelectionXml());
    EXPECT_EQ(Document.ShapeCount(), 1);
}

// ---- The controller binds the canvas ----

TEST_F(EditCommandsTest, TheRightButtonCancelsAFrameInsertionAndShowsTheCanvasPopup)
{
    // Once the controller has bound the document's events, the right button cancels a pending
    // frame insertion and opens the canvas popup, recorded as one call. A later left press records
    // no further call.
    TMainController controller(Ctx);
    controller.BindDocumentEvents();
    Document.InsertShapeByFrame(std::make_unique<TdtpRectangleShape>());
    ASSERT_NE(Document.InsertShape(), nullptr);
    Document.MouseDown(mbRight, 0, 20, 20);
    EXPECT_EQ(Document.InsertShape(), nullptr);
    ASSERT_EQ(Frames.Calls.size(), 1u);
    EXPECT_EQ(Frames.Calls.back(), "PopupMenu popupObject");
    Document.MouseDown(mbLeft, 0, 20, 20);
    EXPECT_EQ(Frames.Calls.size(), 1u);
}

TEST_F(EditCommandsTest, TheControllerTakesTheCanvasKeysAndDrops)
{
    // The bound controller takes arrow keys and Ctrl drops the same way the direct handlers do:
    // one mm right, then a copy added.
    TMainController controller(Ctx);
    controller.BindDocumentEvents();
    TdtpShape* shape = Rect(10, 10, 20, 10);
    Document.KeyDown(kRight, 0);
    EXPECT_FLOAT_EQ(shape->DocLeft(), 11);
    const std::string xml = Document.GetSelectionXml();
    Document.OnStartDrag(&Document);
    ASSERT_TRUE(Document.DragOver(ssCtrl));
    Document.DragDrop(ssCtrl, xml);
    EXPECT_EQ(Document.ShapeCount(), 2);
}

TEST_F(EditCommandsTest, TheDraggedShapeIsForgottenWhenItGoes)
{
    // Deleting the shape being dragged clears the remembered drag item, so no pointer to the
    // deleted shape is kept.
    TMainController controller(Ctx);
    controller.BindDocumentEvents();
    Document.SetFocusedShape(Rect(10, 10, 20, 10));
    Document.OnStartDrag(&Document);
    ASSERT_NE(State.FDragItem, nullptr);
    Document.DeleteSelection();
    EXPECT_EQ(State.FDragItem, nullptr);
}

TEST_F(EditCommandsTest, AdvancedAlignmentShowsTheAlignmentDock)
{
    // Advanced alignment shows the right-hand dock panel.
    AdvancedAlignment1Click(Ctx);
    EXPECT_EQ(Frames.State(frames::DockPanelRight2).Visible, true);
}

}  // namespace
