/*
 * Tests the document's mouse and key handling through MouseTestBase, whose view maps one page
 * millimetre to four client pixels, so a box added with AddBox(10, 10, 40, 30) covers client
 * pixels 40..200 by 40..160. Press, Move and Release feed events in client pixels, and the host
 * records the cursor, repainted areas, scrolling, the clipboard and outgoing drag data for the
 * assertions. A Move given a shift state of 0 is a hover with no button down. The cases cover the
 * drag threshold, click selection, Shift and Ctrl modifiers, handle resizing and rotation,
 * cancelling, repaint areas, placing new shapes, the rubber band, key commands, editing in place
 * and edge scrolling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/dtpHandles.h"
#include "tests/engine/MouseTestSupport.h"

namespace {

class MouseTest : public MouseTestBase {};

TEST_F(MouseTest, ViewMapsPageMillimetresToFourPixels)
{
    // With no scroll offset, the point is only scaled: (10 mm, 20 mm) times 4 gives (40, 80).
    const TFloatPoint p = document.DocToClient({10, 20});
    EXPECT_NEAR(p.X, 40, 1e-4);
    EXPECT_NEAR(p.Y, 80, 1e-4);
}

TEST_F(MouseTest, DragStartsOnlyBeyondTheThreshold)
{
    struct Case {
        int dx, dy;
        bool drags;
    } const cases[] = {{3, 0, false}, {0, -3, false}, {2, 2, false},
                       {4, 0, true},  {3, 2, true},   {0, 4, true}};
    // The cases fit a threshold on straight-line distance above 3 pixels: (3, 2) lies about 3.6
    // pixels away and drags, while (2, 2) at about 2.8 and (3, 0) at 3 stay a click.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        // A fresh box for each case, cleared again at the end of the loop, so one case's move
        // cannot shift where the next press lands.
        TdtpShape* box = AddBox(10, 10, 40, 30);
        Press(120, 100);
        Move(120 + c.dx, 100 + c.dy);
        EXPECT_EQ(document.MouseState() == TdtpDocument::kMouseDragging, c.drags);
        Release(120 + c.dx, 100 + c.dy);
        EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseIdle);
        // Pixels become millimetres at a quarter each: a drag of 4 pixels moves the box 1 mm.
        EXPECT_FLOAT_EQ(box->DocLeft(), c.drags ? 10 + c.dx / 4.0f : 10);
        EXPECT_FLOAT_EQ(box->DocTop(), c.drags ? 10 + c.dy / 4.0f : 10);
        Page().ClearShapes();
    }
}

TEST_F(MouseTest, ClickSelection)
{
    TdtpShape* a = AddBox(10, 10, 40, 30);  // client 40..200 x 40..160
    TdtpShape* b = AddBox(60, 10, 40, 30);  // client 240..400 x 40..160
    struct Case {
        const char* name;
        bool aBefore, bBefore;
        int x, y;
        TShiftState shift;
        bool aAfter, bAfter;
    } const cases[] = {
        {"body of a selected shape keeps the selection", true, true, 120, 100, 0, true, true},
        {"an unselected shape replaces the selection", true, false, 320, 100, 0, false, true},
        {"Shift adds", true, false, 320, 100, ssShift, true, true},
        {"Shift removes", true, true, 120, 100, ssShift, false, true},
        {"empty page clears", true, true, 600, 500, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->SetSelected(c.aBefore);
        b->SetSelected(c.bBefore);
        // Press and release at the same point is a click; the shift argument 0 means no modifier.
        Press(c.x, c.y, c.shift);
        Release(c.x, c.y, c.shift);
        EXPECT_EQ(a->Selected(), c.aAfter);
        EXPECT_EQ(b->Selected(), c.bAfter);
        EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseIdle);
    }
}

TEST_F(MouseTest, ClickFiresClickAndButtonEventsWithoutAlt)
{
    AddBox(10, 10, 40, 30);
    int clicks = 0;
    std::vector<std::pair<TMouseButton, TShiftState>> downs;
    document.OnClick = [&](TdtpDocument*) { ++clicks; };
    document.OnMouseDown = [&](TdtpDocument*, TMouseButton button, TShiftState shift, int, int) {
        downs.emplace_back(button, shift);
    };
    // The Alt press still counts as a click, but the Alt flag is stripped from the reported state,
    // as the two recorded downs show.
    Press(120, 100, ssAlt);
    Release(120, 100, ssAlt);
    EXPECT_EQ(clicks, 1);
    // A direct call reports the same way: Shift and Ctrl survive, Alt does not.
    document.MouseDown(mbMiddle, ssMiddle | ssShift | ssAlt | ssCtrl, 5, 5);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0], std::make_pair(mbLeft, TShiftState{ssLeft}));
    EXPECT_EQ(downs[1], std::make_pair(mbMiddle, TShiftState{ssMiddle | ssShift | ssCtrl}));
    // A drag is no click.
    Drag(120, 100, 160, 100);
    EXPECT_EQ(clicks, 1);
}

TEST_F(MouseTest, ShiftKeepsABodyDragOnTheLargerAxis)
{
    TdtpShape* box = AddBox(10, 10, 40, 30);
    // Shift is pressed once the drag runs: a Shift press would toggle the selection instead.
    Press(120, 100);
    // This first move of 10 pixels passes the threshold and starts the drag while Shift is still
    // up.
    Move(130, 102);
    // Offset (40, 12) from the press: x is larger, so only the 40 pixels, 10 mm, are kept and the
    // box goes from left 10 to 20 with its top unchanged.
    Move(160, 112, ssLeft | ssShift);
    Release(160, 112, ssShift);
    EXPECT_FLOAT_EQ(box->DocLeft(), 20);
    EXPECT_FLOAT_EQ(box->DocTop(), 10);
    // The box now spans client 80..240, so (160, 100) is still on its body.
    Press(160, 100);
    Move(158, 110, ssLeft | ssShift);
    // Offset (-8, 40): y wins, so the top moves 10 mm and the 2 pixels of x are dropped.
    Move(152, 140, ssLeft | ssShift);
    Release(152, 140, ssShift);
    EXPECT_FLOAT_EQ(box->DocLeft(), 20);
    EXPECT_FLOAT_EQ(box->DocTop(), 20);
}

TEST_F(MouseTest, CtrlDragCopiesAsOneUndoStep)
{
    TdtpShape* box = AddBox(10, 10, 40, 30);
    document.ClearUndo();
    Press(120, 100);
    Move(140, 100);
    // Ctrl held during the drag turns the move into a copy; the offset of (40, 20) pixels places
    // the copy 10 mm right and 5 mm down.
    Move(160, 120, ssLeft | ssCtrl);
    EXPECT_EQ(host.Cursor, crSizeCopy);
    Release(160, 120, ssCtrl);
    // The original stays at index 0 and in place, loses its selection, and the copy is added above
    // it as the only selected shape.
    ASSERT_EQ(document.ShapeCount(), 2);
    EXPECT_EQ(document.GetShape(0), box);
    EXPECT_FLOAT_EQ(box->DocLeft(), 10);
    EXPECT_FLOAT_EQ(box->DocTop(), 10);
    EXPECT_FALSE(box->Selected());
    TdtpShape* copy = document.GetShape(1);
    EXPECT_TRUE(copy->Selected());
    EXPECT_FLOAT_EQ(copy->DocLeft(), 20);
    EXPECT_FLOAT_EQ(copy->DocTop(), 15);
    EXPECT_EQ(document.SelectedCount(), 1);

    // Adding the copy and placing it form one step, so a single undo empties the stack.
    document.Undo();
    ASSERT_EQ(document.ShapeCount(), 1);
    EXPECT_FLOAT_EQ(document.GetShape(0)->DocLeft(), 10);
    EXPECT_EQ(document.UndoCount(), 0);
}

TEST_F(MouseTest, MultiShapeDragIsUndoneAtOnce)
{
    TdtpShape* a = AddBox(10, 10, 40, 30);
    TdtpShape* b = AddBox(60, 10, 40, 30);
    a->SetSelected(true);
    b->SetSelected(true);
    document.ClearUndo();
    // An offset of (20, 40) pixels, 5 mm by 10 mm, moves both selected boxes by the same amount.
    Drag(120, 100, 140, 140);
    EXPECT_FLOAT_EQ(a->DocLeft(), 15);
    EXPECT_FLOAT_EQ(b->DocLeft(), 65);
    EXPECT_FLOAT_EQ(b->DocTop(), 20);
    document.Undo();
    EXPECT_FLOAT_EQ(a->DocLeft(), 10);
    EXPECT_FLOAT_EQ(a->DocTop(), 10);
    EXPECT_FLOAT_EQ(b->DocLeft(), 60);
    EXPECT_FLOAT_EQ(b->DocTop(), 10);
    EXPECT_EQ(document.UndoCount(), 0);
}

TEST_F(MouseTest, AShapeThatMayNotMoveBlocksTheDrag)
{
    TdtpShape* a = AddBox(10, 10, 40, 30);
    TdtpShape* b = AddBox(60, 10, 40, 30);
    a->SetSelected(true);
    b->SetSelected(true);
    b->SetAllowMove(false);
    // The press lands on the movable box, yet the locked second box stops the whole selection from
    // moving.
    Drag(120, 100, 160, 100);
    EXPECT_FLOAT_EQ(a->DocLeft(), 10);
    EXPECT_FLOAT_EQ(b->DocLeft(), 60);
}

TEST_F(MouseTest, HandlesResizeAndRotate)
{
    TdtpShape* box = AddBox(10, 10, 40, 30);  // client 40..200 x 40..160
    box->SetSelected(true);
    // The default painter: the bottom-right corner handle at (200, 160).
    Press(200, 160);
    EXPECT_EQ(document.HitKind(), 6);
    EXPECT_EQ(host.Cursor, kCrSizeNWSE);
    // The corner is pulled by (40, 20) pixels, 10 mm by 5 mm, growing width and height while the
    // top-left corner stays.
    Move(220, 170);
    Move(240, 180);
    Release(240, 180);
    EXPECT_FLOAT_EQ(box->DocWidth(), 50);
    EXPECT_FLOAT_EQ(box->DocHeight(), 35);
    EXPECT_FLOAT_EQ(box->DocLeft(), 10);

    // The rotation handle 5 mm above the top centre: (35 mm, 5 mm) is (140, 20); the centre (140, 110).
    Press(140, 20);
    EXPECT_EQ(document.HitKind(), kHitRotate);
    EXPECT_EQ(host.Cursor, crRotation);
    // After the resize the box spans 10..60 by 10..45 mm; the press is straight above the centre
    // and the release straight to its right.
    Move(200, 60);
    Move(230, 110);
    Release(230, 110);
    // A quarter turn, whichever way the angle is counted.
    EXPECT_NEAR(std::fmod(std::abs(box->DocAngle()), 180.0), 90, 1e-3);
}

TEST_F(MouseTest, EscapeCancelsADrag)
{
    TdtpShape* box = AddBox(10, 10, 40, 30);
    Press(120, 100);
    Move(160, 100);
    // Moved 40 pixels, past the threshold, so the outline of the drag is on screen.
    ASSERT_TRUE(document.OutlinesShown());
    // Key 27 is Escape; it ends the drag and removes the outline, and the later release must not
    // apply the move.
    document.KeyDown(27, 0);
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseIdle);
    EXPECT_FALSE(document.OutlinesShown());
    Release(160, 100);
    EXPECT_FLOAT_EQ(box->DocLeft(), 10);
}

TEST_F(MouseTest, DragRepaintsOnlyTheOverlaysOfOldAndNewOutline)
{
    AddBox(10, 10, 40, 30);
    Press(120, 100);
    Move(130, 100);
    host.Overlays.clear();
    host.Invalidated.clear();
    host.InvalidatedAll = 0;
    // Between the moves the outline goes from client x 50..210 to 60..220, so one area covering
    // both is enough to repaint.
    Move(140, 100);
    ASSERT_EQ(host.Overlays.size(), 1u);
    const TRect area = host.Overlays[0];
    // Old outline from x = 50, new one to x = 220, with a pixel or two around them.
    EXPECT_LE(area.Left, 50);
    EXPECT_GE(area.Left, 45);
    EXPECT_GE(area.Right, 221);
    EXPECT_LE(area.Right, 226);
    EXPECT_LE(area.Top, 40);
    EXPECT_GE(area.Bottom, 161);
    EXPECT_TRUE(host.Invalidated.empty());
    EXPECT_EQ(host.InvalidatedAll, 0);
    Release(140, 100);
}

TEST_F(MouseTest, BodyDragLeavingTheViewDragsTheSelectionOut)
{
    AddBox(10, 10, 40, 30);
    Press(120, 100);
    Move(140, 100);
    // Leaving the left side of the view hands the selection to a drag and drop carrying the
    // serialised shapes, which leaves the mouse idle and the box where it was.
    Move(-5, 100);
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseIdle);
    EXPECT_EQ(host.DragMime, TdtpDocument::kShapesMimeType);
    EXPECT_NE(host.DragData.find("TdtpEffectShape"), std::string::npos);
    Release(-5, 100);
    EXPECT_FLOAT_EQ(document.GetShape(0)->DocLeft(), 10);
}

TEST_F(MouseTest, HandleCursorTurnsWithTheAngle)
{
    TdtpShape* box = AddBox(10, 10, 40, 30);
    struct Case {
        float angle;
        int kind;
        int cursor;
    } const cases[] = {
        {0, 2, kCrSizeNWSE}, {10, 2, kCrSizeNWSE}, {22, 2, kCrSizeNWSE},  {23, 2, kCrSizeWE},
        {45, 2, kCrSizeWE},  {90, 2, kCrSizeNESW}, {-10, 2, kCrSizeNWSE}, {-30, 2, kCrSizeNS},
        {0, 9, kCrSizeNS},   {45, 9, kCrSizeNWSE}, {0, 7, kCrSizeWE},     {180, 8, kCrSizeNESW},
        {0, 1, kCrDefault},  {0, 10, kCrDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees, kind " << c.kind);
        // The handle cursor depends on the shape's angle and the handle kind; angles 22 and 23
        // fall on either side of the point where kind 2 switches from NWSE to WE, and kinds 1 and
        // 10 give only the default cursor.
        box->SetDocAngle(c.angle);
        EXPECT_EQ(document.GetHandleCursor(box, c.kind), c.cursor);
    }
}

TEST_F(MouseTest, HoverCursors)
{
    TdtpShape* box = AddBox(10, 10, 40, 30);
    // A hover over the body of an unselected box shows the hand and makes it the hot shape.
    Move(120, 100, 0);
    EXPECT_EQ(host.Cursor, kCrHandPoint);
    EXPECT_EQ(document.HotShape(), box);
    box->SetSelected(true);
    // Once selected, (200, 100) is the middle of the right edge, a width handle.
    Move(200, 100, 0);
    EXPECT_EQ(host.Cursor, kCrSizeWE);
    // Top centre is x 30 mm, 120 pixels; 5 mm above the top at 10 mm is 20 pixels, the rotation
    // handle.
    Move(120, 20, 0);
    EXPECT_EQ(host.Cursor, crRotation);
    Move(600, 600, 0);
    EXPECT_EQ(host.Cursor, kCrDefault);
    EXPECT_EQ(document.HotShape(), nullptr);
}

// Records every shape passed to OnShapeInsertClosed and OnShapeDestroy, so a test can tell an
// insert that completed from one that was dropped.
class InsertTest : public MouseTestBase {
protected:
    void SetUp() override
    {
        MouseTestBase::SetUp();
        document.OnShapeInsertClosed = [this](TdtpDocument*, TdtpShape* shape) { closed.push_back(shape); };
        document.OnShapeDestroy = [this](TdtpDocument*, TdtpShape* shape) { destroyed.push_back(shape); };
    }
    // A shape of the given size in millimetres at the origin, ready to be handed to
    // InsertShapeByClick or InsertShapeByFrame.
    std::unique_ptr<TdtpShape> NewShape(float width, float height, bool lockAspect)
    {
        auto shape = std::make_unique<TdtpEffectShape>();
        shape->SetDocBounds(0, 0, width, height);
        if (lockAspect) shape->LockAspect();
        return shape;
    }
    std::vector<TdtpShape*> closed;
    std::vector<TdtpShape*> destroyed;
};

TEST_F(InsertTest, ByClickPlacesTheShapeAtThePress)
{
    AddBox(100, 100, 10, 10)->SetSelected(true);
    // Starting an insert clears the existing selection and waits for a press.
    document.InsertShapeByClick(NewShape(20, 10, false));
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseInsertWait);
    EXPECT_EQ(document.SelectedCount(), 0);
    Move(80, 80, 0);
    EXPECT_EQ(host.Cursor, document.InsertShape()->Cursor());
    // The press alone completes the insert: the new shape's top-left goes to (80, 80) pixels, 20
    // mm by 20 mm, keeping its 20 mm width.
    Press(80, 80);
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseIdle);
    ASSERT_EQ(closed.size(), 1u);
    ASSERT_EQ(document.ShapeCount(), 2);
    TdtpShape* shape = document.GetShape(1);
    EXPECT_EQ(closed[0], shape);
    EXPECT_FLOAT_EQ(shape->DocLeft(), 20);
    EXPECT_FLOAT_EQ(shape->DocTop(), 20);
    EXPECT_FLOAT_EQ(shape->DocWidth(), 20);
    EXPECT_TRUE(shape->Selected());
    EXPECT_EQ(document.GetFocusedShape(), shape);
    Release(80, 80);
    EXPECT_TRUE(shape->Selected());
}

TEST_F(InsertTest, ByFrameKeepsTheLockedAspectAndWaitsForMovement)
{
    document.InsertShapeByFrame(NewShape(20, 10, true));
    Press(40, 40);
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseInsertFrame);
    Release(40, 40);
    // A release without movement keeps waiting for the frame.
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseInsertFrame);
    EXPECT_TRUE(closed.empty());
    // The first move from the press starts the frame; a release before it would not have ended the
    // insert.
    Move(90, 90);
    Move(140, 140);
    // 100 x 100 pixels drawn; the 80 x 40 pixel shape scales by 1.25 to 100 x 50.
    const TRect frame = document.InsertFrameRect();
    EXPECT_EQ(frame.Right - frame.Left, 100);
    EXPECT_EQ(frame.Bottom - frame.Top, 50);
    Release(140, 140);
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseIdle);
    ASSERT_EQ(document.ShapeCount(), 1);
    TdtpShape* shape = document.GetShape(0);
    // The frame from (40, 40) to (140, 100) pixels is 10 mm from the page edge and 25 by 12.5 mm.
    EXPECT_FLOAT_EQ(shape->DocLeft(), 10);
    EXPECT_FLOAT_EQ(shape->DocTop(), 10);
    EXPECT_FLOAT_EQ(shape->DocWidth(), 25);
    EXPECT_FLOAT_EQ(shape->DocHeight(), 12.5f);
    EXPECT_EQ(closed, std::vector<TdtpShape*>{shape});
}

TEST_F(InsertTest, FramesOfEveryDirection)
{
    struct Case {
        bool locked;
        int dx, dy;
        float left, top, width, height;
    } const cases[] = {
        {false, 100, 60, 25, 25, 25, 15},
        {false, -40, -20, 15, 20, 10, 5},
        {true, -100, 100, 0, 25, 25, 12.5f},
        {true, 40, 100, 25, 25, 10, 5},
    };
    // Each case presses at (100, 100), 25 mm, and drags in one direction; a frame drawn left or up
    // is anchored at the press, as the second case shows: left 60 pixels is 15 mm, top 80 is 20
    // mm.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << (c.locked ? " locked" : ""));
        // Clearing first keeps the new shape at index 0 in every case.
        Page().ClearShapes();
        document.InsertShapeByFrame(NewShape(20, 10, c.locked));
        Press(100, 100);
        Move(100 + c.dx, 100 + c.dy);
        Release(100 + c.dx, 100 + c.dy);
        ASSERT_EQ(document.ShapeCount(), 1);
        const TdtpShape* shape = document.GetShape(0);
        EXPECT_FLOAT_EQ(shape->DocLeft(), c.left);
        EXPECT_FLOAT_EQ(shape->DocTop(), c.top);
        EXPECT_FLOAT_EQ(shape->DocWidth(), c.width);
        EXPECT_FLOAT_EQ(shape->DocHeight(), c.height);
    }
}

TEST_F(InsertTest, EscapeModeAndReadOnlyCancelAPendingInsert)
{
    struct Case {
        const char* name;
        bool frameStarted;
        std::function<void(TdtpDocument&)> leave;
    } const cases[] = {
        {"Esc waiting", false, [](TdtpDocument& d) { d.KeyDown(27, 0); }},
        {"Esc in the frame", true, [](TdtpDocument& d) { d.KeyDown(27, 0); }},
        {"mode change", false, [](TdtpDocument& d) { d.SetMode(vmBrowse); }},
        {"read-only", true, [](TdtpDocument& d) { d.SetReadOnly(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave read-only on or browse mode set, so each case restores edit mode
        // before starting its insert.
        document.SetReadOnly(false);
        document.SetMode(vmEdit);
        closed.clear();
        destroyed.clear();
        document.InsertShapeByFrame(NewShape(20, 10, false));
        TdtpShape* pending = document.InsertShape();
        if (c.frameStarted) {
            Press(40, 40);
            Move(80, 80);
        }
        c.leave(document);
        EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseIdle);
        EXPECT_EQ(document.InsertShape(), nullptr);
        // However the insert is left, the close event fires with no shape and the pending shape is
        // destroyed, never added to the page.
        EXPECT_EQ(closed, std::vector<TdtpShape*>{nullptr});
        EXPECT_EQ(destroyed, std::vector<TdtpShape*>{pending});
        EXPECT_EQ(document.ShapeCount(), 0);
        Release(80, 80);
        EXPECT_EQ(document.ShapeCount(), 0);
    }
}

TEST_F(MouseTest, RubberBandSelectsWhatItTouches)
{
    TdtpShape* a = AddBox(10, 10, 40, 30);   // client 40..200 x 40..160
    TdtpShape* b = AddBox(60, 10, 40, 30);   // client 240..400 x 40..160
    TdtpShape* c = AddBox(10, 100, 40, 30);  // client 40..200 x 400..520
    c->SetSelected(true);
    // (20, 20) is outside every box, so the press starts a rubber band rather than a click.
    Press(20, 20);
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseRubberBand);
    Move(60, 60);
    Move(250, 100);
    EXPECT_EQ(document.RubberBandRect(), (TRect{20, 20, 250, 100}));
    Release(250, 100);
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(b->Selected());
    // The band 20..250 by 20..100 overlaps a and the left 10 pixels of b but not c, which lies
    // below 400; the band replaces the earlier selection, so c ends unselected.
    EXPECT_FALSE(c->Selected());
    EXPECT_EQ(document.GetFocusedShape(), a);

    // Ctrl starts a band even on a shape with msmCtrl; a plain press on empty page then only clears.
    document.SetMultiSelectMethod(msmCtrl);
    // With msmCtrl, a Ctrl press on the body of a still begins a band instead of acting on the
    // shape.
    Press(120, 100, ssCtrl);
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseRubberBand);
    // A band of 1 by 1 pixels inside a touches only a, so b drops out of the selection.
    Move(121, 101, ssLeft | ssCtrl);
    Release(121, 101, ssCtrl);
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(b->Selected());
    Press(600, 600);
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseIdle);
    EXPECT_EQ(document.SelectedCount(), 0);
}

TEST_F(MouseTest, KeysMatchTheKeyWithCtrl)
{
    TdtpShape* box = AddBox(10, 10, 40, 30);
    box->SetSelected(true);
    // A bare character code, even the one Ctrl+C types, does not copy; only the key with Ctrl held
    // does.
    document.KeyPress(3);
    EXPECT_TRUE(host.Clipboard.empty());
    document.KeyDown('C', 0);
    EXPECT_TRUE(host.Clipboard.empty());
    document.KeyDown('C', ssCtrl);
    EXPECT_NE(host.Clipboard.find("TdtpEffectShape"), std::string::npos);
    document.KeyDown('V', ssCtrl);
    EXPECT_EQ(document.ShapeCount(), 2);
    // Ctrl+X cuts the pasted shape, which is the selected one, leaving the original.
    document.KeyDown('X', ssCtrl);
    EXPECT_EQ(document.ShapeCount(), 1);
    document.GetShape(0)->SetSelected(true);
    // Key 46, Delete, removes the selected shape without Ctrl.
    document.KeyDown(46, 0);
    EXPECT_EQ(document.ShapeCount(), 0);
    // With key input turned off, even Ctrl+V pastes nothing.
    document.SetAllowKeyInput(false);
    document.KeyDown('V', ssCtrl);
    EXPECT_EQ(document.ShapeCount(), 0);
}

TEST_F(MouseTest, EditInPlaceByF2AndDoubleClick)
{
    TdtpShape* box = AddBox(10, 10, 40, 30);
    int editClosed = 0;
    document.OnShapeEditClosed = [&](TdtpDocument*, TdtpShape* shape) {
        EXPECT_EQ(shape, box);
        ++editClosed;
    };
    // The plain shape has no editor of its own: beginning an edit ends it at once, with the event.
    box->SetSelected(true);
    // Key 113 is F2, which begins editing the selected shape.
    document.KeyDown(113, 0);
    EXPECT_EQ(editClosed, 1);
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseIdle);
    EXPECT_FALSE(document.IsEditing(box));

    int dblClicks = 0;
    box->OnDblClick = [&](TdtpShape*) { ++dblClicks; };
    Press(120, 100);
    Release(120, 100);
    // The double click begins an edit, which closes at once like the F2 edit, raising the count to
    // 2.
    document.DblClick(ssLeft, 120, 100);
    Release(120, 100);
    EXPECT_EQ(editClosed, 2);
    box->SetAllowEdit(false);
    // With editing disallowed, the double click still reaches the shape's OnDblClick but begins no
    // edit, so the close count stays at 2.
    document.DblClick(ssLeft, 120, 100);
    Release(120, 100);
    EXPECT_EQ(editClosed, 2);
    EXPECT_EQ(dblClicks, 2);
}

TEST(HotzoneAmountTest, RampsUpToTwoPixelsPerMillisecondAtTheEdge)
{
    struct Case {
        TPoint p;
        double ramp;
        int dt;
        TPoint amount;
    } const cases[] = {
        {{500, 350}, 700, 50, {0, 0}},     // outside the zones
        {{999, 350}, 10, 50, {1, 0}},      // just entered: 50 x 10/700 x 2 = 1.43
        {{999, 350}, 700, 50, {97, 0}},    // at full speed: 50 x 0.9716 x 2
        {{0, 699}, 1400, 50, {-100, 96}},  // left edge, bottom edge: f = 1 - 1/49
        {{35, 350}, 1400, 50, {-25, 0}},   // halfway into the left zone: f = -0.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.X << ", " << c.p.Y << " ramp " << c.ramp);
        // The numbers fit zones 7% of each side, 70 of 1000 pixels and 49 of 700, with the depth f
        // squared and its sign kept: at x 35 the depth is -0.5, so 50 × 0.25 × 2 gives -25; a ramp
        // of 1400 counts as the full 700.
        const TPoint a = TdtpDocument::HotzoneAmount(c.p, 1000, 700, c.ramp, c.dt);
        EXPECT_EQ(a.X, c.amount.X);
        EXPECT_EQ(a.Y, c.amount.Y);
    }
}

TEST_F(MouseTest, HotzoneScrollsSlowlyFirstAndFasterOverTime)
{
    // A 400 pixel view puts the bottom zone at 28 pixels, so y 390 lies 18 of 28 pixels deep, the
    // f the comments below use.
    host.Height = 400;
    document.SetScreenDpm(kDpm);
    AddBox(10, 10, 40, 30);
    document.SetHotzoneScrolling(hzsWhenMouseDown);
    Press(120, 100);
    Move(120, 200);
    Move(120, 390);  // fast: no step
    EXPECT_TRUE(host.Scrolled.empty());
    host.Now += 100;
    Move(120, 390);  // resting in the bottom zone: the first, slow step
    ASSERT_EQ(host.Scrolled.size(), 1u);
    // The contents move up as the view scrolls down. 100 ms x 10 / 700 x f² x 2, f = 1 - 10 / 28: 3.
    const int first = -host.Scrolled[0].Y;
    EXPECT_EQ(first, 3);
    // Each tick advances the host clock by 50 ms at the hotzone interval, twenty ticks making the
    // second after which the ramp is full.
    for (int i = 0; i < 20; ++i) host.Tick(TdtpDocument::kHotzoneInterval, 50);
    const int last = -host.Scrolled.back().Y;
    // After a second the ramp is over: 50 ms x f² x 2, f = 1 - 10 / 28.
    EXPECT_NEAR(last, 50 * 2 * std::pow(1 - 10 / 28.0, 2), 1);
    EXPECT_TRUE(document.OutlinesShown());
    Release(120, 390);

    // Without a drag, hzsWhenMouseDown does not scroll.
    host.Scrolled.clear();
    // A hover with no button down in the zone: with hzsWhenMouseDown, time passing and a tick give
    // no scroll.
    Move(120, 390, 0);
    host.Now += 100;
    Move(120, 390, 0);
    host.Tick(TdtpDocument::kHotzoneInterval, 50);
    EXPECT_TRUE(host.Scrolled.empty());
}

}  // namespace
