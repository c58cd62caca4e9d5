/*
 * Checks the coordinate and editing geometry of TdtpShape: conversions between a shape's own axes,
 * its parent, the root and client pixels; bounding and screen rectangles; size limits and aspect;
 * how grouped children follow their group; grid snapping; handle drags; and hit testing. The
 * fixture initialises units once per suite and selects the stipple handle painter before each
 * test, because the drag cases depend on that painter's handle layout. Every shape is created
 * through Add, which hands ownership to a parent before setting its bounds. One test compares hit
 * results with a Python script using Shapely, run through peers::Run, and is skipped when that
 * script yields no output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpHandles.h"
#include "engine/dtpPage.h"
#include "engine/dtpShape.h"
#include "tests/platform/PeerScript.h"

namespace {

// Used only to turn the rotation test's 23 degrees into radians for cos and sin.
constexpr double kPi = std::numbers::pi;

class ShapeGeometryTest : public ::testing::Test {
protected:
    // Runs once before any test in the suite builds a shape.
    static void SetUpTestSuite() { InitializeUnits(); }
    // The drag geometry here is worked out on the plain painter's four corners and rotation handle.
    void SetUp() override { document.SetHandlePainter(hpStippleHandle); }

    // Attaches a new shape to parent, sets its bounds and angle in the parent's frame and returns
    // a non-owning pointer; the parent owns it and frees it with itself.
    TdtpShape* Add(TdtpShape& parent, float left, float top, float width, float height, float angle)
    {
        auto shape = std::make_unique<TdtpShape>();
        // The raw pointer is taken before the move, because after std::move the unique_ptr is
        // empty.
        TdtpShape* raw = shape.get();
        parent.AddShape(std::move(shape));
        raw->SetDocBoundsAngle(left, top, width, height, angle);
        return raw;
    }

    // Declared before page, so the document already exists when page is bound to its current page.
    TdtpDocument document;
    TdtpPage& page = *document.CurrentPage();
};

// Compares X and Y separately, so a failure names the axis, and appends `what` to the message to
// tell the cases apart.
void ExpectNear(TFloatPoint got, TFloatPoint expected, double tolerance, const std::string& what)
{
    EXPECT_NEAR(got.X, expected.X, tolerance) << what;
    EXPECT_NEAR(got.Y, expected.Y, tolerance) << what;
}

// Rotation is about the shape's top-left corner in the parent frame. At 90 degrees, local (40, 0)
// on the 40 x 20 box at (100, 50) lands 40 above that corner, at (100, 10); at 180, (40, 20) lands
// at (60, 30).
TEST_F(ShapeGeometryTest, PositiveAnglesTurnCounterClockwiseOnScreen)
{
    // With y pointing down, the box's right end rises for a positive angle.
    const struct {
        float angle;
        TFloatPoint corner, expected;
    } cases[] = {
        {90, {40, 0}, {100, 10}},
        {90, {0, 20}, {120, 50}},
        {180, {40, 20}, {60, 30}},
        {45, {10, 0}, {100 + 10 / std::numbers::sqrt2_v<float>, 50 - 10 / std::numbers::sqrt2_v<float>}},
    };
    // Each case adds a fresh shape to the page, so earlier cases leave no state behind.
    for (const auto& c : cases) {
        TdtpShape* shape = Add(page, 100, 50, 40, 20, c.angle);
        ExpectNear(shape->ShapeToDoc(c.corner), c.expected, 1e-4, std::to_string(c.angle));
    }
}

// Three levels of nested, rotated shapes under a page with an origin offset, a non-default scale
// and a shifted window, so every conversion composes several frames.
TEST_F(ShapeGeometryTest, FrameConversionsRoundTripThroughNestedRotatedShapes)
{
    page.SetOrigin(10, 20);
    document.SetScreenDpm(3.7);
    document.SetWindowLeft(-5);
    document.SetWindowTop(12);
    TdtpShape* group = Add(page, 30, 40, 50, 30, 30);
    TdtpShape* child = Add(*group, 5, 7, 12, 8, 250);
    TdtpShape* grandchild = Add(*child, -3, 2, 4, 4, 77.5f);

    // A fixed seed keeps the 150 sampled points the same on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-60, 60);
    for (TdtpShape* shape : {group, child, grandchild}) {
        for (int i = 0; i < 50; ++i) {
            const TFloatPoint p{coordinate(random), coordinate(random)};
            ExpectNear(shape->RootToShape(shape->ShapeToRoot(p)), p, 1e-3, "root");
            ExpectNear(shape->ScreenToShape(shape->ShapeToScreen(p)), p, 1e-3, "screen");
            ExpectNear(shape->DocToShape(shape->ShapeToDoc(p)), p, 1e-4, "parent");
            // A displacement taken into the shape's axes has the shape's own length and direction.
            const TFloatPoint origin = shape->ShapeToRoot({0, 0}), moved = shape->ShapeToRoot(p);
            // RotateToShape turns a displacement without translating it, so the shape origin's
            // root position is subtracted first.
            ExpectNear(shape->RotateToShape({moved.X - origin.X, moved.Y - origin.Y}), p, 1e-3, "vector");
        }
    }
    // Client pixels: the window's top-left mm is pixel (0, 0), ScreenDpm pixels per mm.
    const TFloatPoint client = group->ShapeToScreen({0, 0});
    // x: page origin 10 plus group left 30 minus window left -5 is 45 mm, times 3.7 gives 166.5
    // px; y: 20 + 40 - 12 = 48 mm, or 177.6 px.
    ExpectNear(client, {(10 + 30 + 5) * 3.7f, (20 + 40 - 12) * 3.7f}, 1e-3, "client");
}

TEST_F(ShapeGeometryTest, BoundsCoverTheTurnedBox)
{
    // At 270 degrees the box's x axis points down on the screen: local (40, 0) goes to (100, 90)
    // and (0, 20) to (80, 50), so the bounds span 80..100 by 50..90.
    const struct {
        float angle;
        TFloatRect bounds;
    } cases[] = {
        {0, {100, 50, 140, 70}},
        {90, {100, 10, 120, 50}},
        {180, {60, 30, 100, 50}},
        {270, {80, 50, 100, 90}},
        // 40 x 20 at 30 degrees: the corners (40, 0) and (0, 20) stretch the box right, up and down.
        {30, {100, 50 - 20, 100 + 40 * 0.8660254f + 10, 50 + 20 * 0.8660254f}},
    };
    for (const auto& c : cases) {
        TdtpShape* shape = Add(page, 100, 50, 40, 20, c.angle);
        // Each case uses a fresh 40 x 20 shape at (100, 50), so only the angle differs between
        // cases.
        const TFloatRect r = shape->GetDocBoundingRect(false);
        EXPECT_NEAR(r.Left, c.bounds.Left, 1e-3) << c.angle;
        EXPECT_NEAR(r.Top, c.bounds.Top, 1e-3) << c.angle;
        EXPECT_NEAR(r.Right, c.bounds.Right, 1e-3) << c.angle;
        EXPECT_NEAR(r.Bottom, c.bounds.Bottom, 1e-3) << c.angle;
    }
}

// The screen rectangle floors left and top and raises right and bottom to whole pixels, so it
// covers every partly covered pixel.
TEST_F(ShapeGeometryTest, ScreenRectRoundsOutwardFromTheCorners)
{
    document.SetScreenDpm(2);
    page.SetOrigin(0, 0);  // no view border: root millimetres times the scale are client pixels
    // At 2 pixels per mm, 1.2 and 3.4 mm become 2.4 and 6.8 px, and the far corner 11.2 and 13.4
    // mm becomes 22.4 and 26.8 px; the rectangle is therefore 2, 6, 23, 27.
    TdtpShape* shape = Add(page, 1.2f, 3.4f, 10, 10, 0);
    // Corners at (2.4, 6.8) and (22.4, 26.8) pixels.
    EXPECT_EQ(shape->GetScreenRect(), (TRect{2, 6, 23, 27}));
    // The corners keep their fractional pixel positions: corner 1 lies on the bottom edge and
    // corner 3 on the right edge.
    const auto corners = shape->GetScreenCorners();
    EXPECT_NEAR(corners[1].Y, 26.8, 1e-4);
    EXPECT_NEAR(corners[3].X, 22.4, 1e-4);
    EXPECT_TRUE(shape->IntersectsClientRect({21, 26, 30, 30}));
    EXPECT_FALSE(shape->IntersectsClientRect({22, 0, 30, 30}));
}

TEST_F(ShapeGeometryTest, ConstrainSizeAppliesLimitsThenTheAspect)
{
    // The cases pin the order of the steps. Limits clamp first, and a limit of zero or less is no
    // limit. Each side is then at least 0.1. Then the aspect trims whichever side overshoots: for
    // 10 x 10 at aspect 2 the height drops to 5. Limits apply once more, keeping the ratio: 6 x 20
    // trims to 6 x 3, and a minimum width of 8 gives 8 x 4. An aspect of zero or less, or NaN, is
    // ignored. Without resizing the call returns false and restores 40 x 20.
    const struct {
        const char* name;
        bool allowResize, preserve;
        float aspect, minW, maxW, minH, maxH;
        float width, height;
        float expectedW, expectedH;
    } cases[] = {
        {"no limits", true, false, 0, 0, 0, 0, 0, 123, 0.5f, 123, 0.5f},
        {"negative limits are no limits", true, false, 0, -1, -1, -1, -1, 50, 60, 50, 60},
        {"floor of 0.1", true, false, 0, 0, 0, 0, 0, -4, 0, 0.1f, 0.1f},
        {"minimum and maximum", true, false, 0, 5, 20, 7, 8, 2, 30, 5, 8},
        {"aspect 2 from a square", true, true, 2, 0, 0, 0, 0, 10, 10, 10, 5},
        {"aspect 2 from a wide box", true, true, 2, 0, 0, 0, 0, 30, 10, 20, 10},
        {"aspect then minimum width", true, true, 2, 8, 0, 0, 0, 6, 20, 8, 4},
        {"aspect then minimum height", true, true, 2, 0, 0, 6, 0, 10, 10, 12, 6},
        {"aspect 0 keeps the limited size", true, true, 0, 0, 0, 0, 0, 10, 4, 10, 4},
        {"aspect 0 with a minimum", true, true, 0, 12, 0, 0, 0, 10, 4, 12, 4},
        {"negative aspect", true, true, -2, 0, 0, 0, 0, 10, 4, 10, 4},
        {"not a number", true, true, std::nanf(""), 0, 0, 0, 0, 10, 4, 10, 4},
        {"no resizing", false, false, 0, 0, 0, 0, 0, 99, 99, 40, 20},
    };
    for (const auto& c : cases) {
        TdtpShape* shape = Add(page, 0, 0, 40, 20, 0);
        shape->SetAllowResize(c.allowResize);
        shape->SetPreserveAspect(c.preserve);
        shape->SetAspectRatio(c.aspect);
        // The constraint's fields run minimum height, minimum width, maximum height, maximum
        // width, unlike the order of the case table.
        shape->Constraints() = TFloatSizeConstraint{c.minH, c.minW, c.maxH, c.maxW};
        float w = c.width, h = c.height;
        // The return value reports whether resizing is allowed, whatever the clamping did.
        EXPECT_EQ(shape->ConstrainSize(w, h), c.allowResize) << c.name;
        EXPECT_NEAR(w, c.expectedW, 1e-5) << c.name;
        EXPECT_NEAR(h, c.expectedH, 1e-5) << c.name;
    }
}

TEST_F(ShapeGeometryTest, SettersNormaliseInflateAndCentre)
{
    TdtpShape* shape = Add(page, 0, 0, 10, 10, 0);
    // The rectangle's corners are given in reverse order; the setter sorts them to left 10, top
    // 15, right 30, bottom 40.
    shape->SetDocRect({30, 40, 10, 15});
    EXPECT_FLOAT_EQ(shape->DocLeft(), 10);
    EXPECT_FLOAT_EQ(shape->DocTop(), 15);
    EXPECT_FLOAT_EQ(shape->DocWidth(), 20);
    EXPECT_FLOAT_EQ(shape->DocHeight(), 25);

    shape->SetDocAngle(90);
    // Each side moves out by the amount given, so left falls by 1 and width grows by 2, top falls
    // by 2 and height grows by 4, even with the box turned 90 degrees.
    shape->Inflate(1, 2);
    // The offset is in parent axes whatever the angle.
    EXPECT_FLOAT_EQ(shape->DocLeft(), 9);
    EXPECT_FLOAT_EQ(shape->DocTop(), 13);
    EXPECT_FLOAT_EQ(shape->DocWidth(), 22);
    EXPECT_FLOAT_EQ(shape->DocHeight(), 29);

    // Centring uses the turned box's bounding rectangle, so its midpoint, not the top-left corner,
    // lands on (100, 100).
    shape->CenterAt(100, 100);
    const TFloatRect r = shape->GetDocBoundingRect(false);
    EXPECT_NEAR((r.Left + r.Right) / 2, 100, 1e-4);
    EXPECT_NEAR((r.Top + r.Bottom) / 2, 100, 1e-4);

    shape->Constraints().MaxWidth = 5;
    // Changing a limit does nothing by itself; ApplyConstraints brings the current width down to
    // the new maximum.
    shape->ApplyConstraints();
    EXPECT_FLOAT_EQ(shape->DocWidth(), 5);
}

TEST_F(ShapeGeometryTest, ChildrenFollowTheirGroupByTheirAnchors)
{
    constexpr TdtpAnchors none = 0;
    const TdtpAnchors leftLock = AnchorBit(akLeftLock), rightLock = AnchorBit(akRightLock);
    const TdtpAnchors posX = AnchorBit(akPosXProp), sizeX = AnchorBit(akSizeXProp);
    // A child at x = 10, width 20; the group's width goes from groupWidth to newWidth.
    const struct {
        const char* name;
        TdtpAnchors anchors;
        bool groupResizes;
        float groupWidth, newWidth;
        float left, width;
    } cases[] = {
        {"default anchors scale with the group", kDefaultAnchors, true, 100, 200, 20, 40},
        {"default anchors in a fixed-size group move only", kDefaultAnchors, false, 100, 200, 30, 20},
        {"left lock keeps edge and size", leftLock, true, 100, 200, 10, 20},
        {"proportional position", posX, true, 100, 200, 30, 20},
        {"proportional size keeps the far edge", sizeX, true, 100, 200, -10, 40},
        {"proportional size from the left edge", sizeX | leftLock, true, 100, 200, 10, 40},
        {"no anchors", none, true, 100, 200, 10, 20},
        {"from zero width: right lock takes the width", rightLock, true, 0, 80, 10, 80},
        {"from zero width: left lock goes to the edge", leftLock, true, 0, 80, 0, 20},
        {"from zero width: default anchors fill", kDefaultAnchors, true, 0, 80, 0, 80},
        {"from zero width: proportional size", sizeX, true, 0, 80, 10, 80},
    };
    for (const auto& c : cases) {
        TdtpShape* group = Add(page, 0, 0, c.groupWidth, 50, 0);
        TdtpShape* child = Add(*group, 10, 5, 20, 10, 0);
        child->SetAnchors(c.anchors);
        group->SetAllowResize(c.groupResizes);
        // Permission and grouping are set before the resize that the child is to follow.
        group->SetGrouped(true);
        group->SetDocBounds(0, 0, c.newWidth, 50);
        EXPECT_FLOAT_EQ(child->DocLeft(), c.left) << c.name;
        EXPECT_FLOAT_EQ(child->DocWidth(), c.width) << c.name;
        // The group's height stays 50, so in every case the vertical placement must stay as it
        // was.
        EXPECT_FLOAT_EQ(child->DocTop(), 5) << c.name;
        EXPECT_FLOAT_EQ(child->DocHeight(), 10) << c.name;
    }
}

TEST_F(ShapeGeometryTest, UnchangedBoundsFireNothing)
{
    TdtpShape* shape = Add(page, 1, 2, 3, 4, 5);
    int bounds = 0, changes = 0;
    shape->OnBoundsChanged = [&](TdtpShape*) { ++bounds; };
    shape->OnChange = [&](TdtpShape*) { ++changes; };
    // Bounds and position equal to the current ones must fire neither callback.
    shape->SetDocBoundsAngle(1, 2, 3, 4, 5);
    shape->MoveTo(1, 2);
    EXPECT_EQ(bounds + changes, 0);
    // A real rotation fires OnBoundsChanged exactly once; OnChange may fire more than once.
    shape->RotateAroundCenter(50);
    EXPECT_EQ(bounds, 1);
    EXPECT_GE(changes, 1);
}

TEST_F(ShapeGeometryTest, SnappingLandsOnThePageGridWhateverTheDepth)
{
    // The grid is counted from the page's own frame, so the offset origin checks that snapping
    // does not use root coordinates.
    page.SetOrigin(3, 4);
    page.SetGridSize(5);
    TdtpShape* group = Add(page, 12.3f, 7.7f, 40, 30, 33);
    TdtpShape* child = Add(*group, 4.1f, 2.9f, 10, 10, 101);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-20, 20);
    for (TdtpShape* shape : {group, child}) {
        for (int i = 0; i < 20; ++i) {
            const TFloatPoint p{coordinate(random), coordinate(random)};
            // The snapped point is taken from the shape's axes through the root into page axes,
            // where it must sit on a multiple of 5 mm.
            const TFloatPoint onPage = page.RootToShape(shape->ShapeToRoot(shape->SnapPoint(p)));
            EXPECT_NEAR(onPage.X / 5, std::round(onPage.X / 5), 1e-3) << onPage.X;
            EXPECT_NEAR(onPage.Y / 5, std::round(onPage.Y / 5), 1e-3) << onPage.Y;
            // The grid point is the one nearest to where the point was.
            const TFloatPoint before = page.RootToShape(shape->ShapeToRoot(p));
            // The nearest grid line is never more than half a step, 2.5 mm, away on either axis.
            EXPECT_LE(std::fabs(onPage.X - before.X), 2.5 + 1e-3);
            EXPECT_LE(std::fabs(onPage.Y - before.Y), 2.5 + 1e-3);
        }
    }
    // A shape with no parent has no grid, so its point comes back unchanged; the tolerance of zero
    // asks for exactly the same value.
    TdtpShape loose;
    ExpectNear(loose.SnapPoint({1.3f, 2.2f}), {1.3f, 2.2f}, 0, "no parent");
}

// ---- Handle drags ----------------------------------------------------------------------------------------

struct TDragCase {
    // Names each row of the drag table in failure messages.
    const char* name;
    float angle;
    // Handle kind passed to TrackHandleDrag; the table uses 1 for the body, 2 top-left, 3 left, 5
    // bottom, 6 bottom-right, 7 right, 9 top and 11 for a single point.
    int kind;
    // Mouse movement in parent millimetres.
    TFloatPoint delta;
    float left, top, width, height;  // expected tracked bounds
};

// At 90 degrees, a screen move of (5, 5) is -5 along the box's x axis and +5 along its y axis, so
// the bottom-right corner gives width 5 and height 15. A left edge pushed 15 past the right edge
// stops at width 1 with the right edge fixed, so left is 59.
TEST_F(ShapeGeometryTest, HandleDragsTrackTheBounds)
{
    // A 10 x 10 box at (50, 50); at 90 degrees its x axis points up on the screen and its y axis right.
    const TDragCase cases[] = {
        {"body", 0, 1, {3, 4}, 53, 54, 10, 10},
        {"body of a turned box", 90, 1, {3, 4}, 53, 54, 10, 10},
        {"right edge", 0, 7, {5, 9}, 50, 50, 15, 10},
        {"left edge past the right edge", 0, 3, {15, 0}, 59, 50, 1, 10},
        {"top-left corner", 0, 2, {2, 3}, 52, 53, 8, 7},
        {"bottom edge", 0, 5, {7, -4}, 50, 50, 10, 6},
        {"top edge of a turned box", 90, 9, {-3, 0}, 47, 50, 10, 13},
        {"bottom-right corner of a turned box", 90, 6, {5, 5}, 50, 50, 5, 15},
        {"single point keeps the box", 0, 11, {5, 5}, 50, 50, 10, 10},
    };
    for (const auto& c : cases) {
        TdtpShape* shape = Add(page, 50, 50, 10, 10, c.angle);
        TdtpAffineTransform transform;
        // Each case starts from fresh bounds, so the expected Drag values follow from the delta
        // alone; the angle must never change for these kinds.
        shape->TrackHandleDrag(c.delta, false, transform, c.kind);
        EXPECT_NEAR(shape->DragLeft(), c.left, 1e-4) << c.name;
        EXPECT_NEAR(shape->DragTop(), c.top, 1e-4) << c.name;
        EXPECT_NEAR(shape->DragWidth(), c.width, 1e-4) << c.name;
        EXPECT_NEAR(shape->DragHeight(), c.height, 1e-4) << c.name;
        EXPECT_FLOAT_EQ(shape->DragAngle(), c.angle) << c.name;
    }
}

TEST_F(ShapeGeometryTest, ResizeDragMovesTheHandlesAndApplies)
{
    TdtpShape* shape = Add(page, 50, 50, 20, 10, 0);
    TdtpAffineTransform transform;
    // Kind 6 is the bottom-right corner; the move of (4, 6) grows the 20 x 10 box to 24 x 16.
    shape->TrackHandleDrag({4, 6}, false, transform, 6);
    const TdtpHandlePainter& painter = *shape->HandlePainter();
    // The dragged corner follows the mouse; the opposite corner stays.
    EXPECT_NEAR(painter.GetHandle(2)->DragX, 24, 1e-4);
    EXPECT_NEAR(painter.GetHandle(2)->DragY, 16, 1e-4);
    EXPECT_NEAR(painter.GetHandle(0)->DragX, 0, 1e-4);
    EXPECT_NEAR(painter.GetHandle(0)->DragY, 0, 1e-4);
    // ApplyDrag commits the tracked bounds and refreshes the handles; the left edge stays at 50
    // because the anchored corner did not move.
    shape->ApplyDrag();
    EXPECT_FLOAT_EQ(shape->DocWidth(), 24);
    EXPECT_FLOAT_EQ(shape->DocHeight(), 16);
    EXPECT_FLOAT_EQ(shape->DocLeft(), 50);
    // The handles follow the new size at once.
    EXPECT_FLOAT_EQ(painter.GetHandle(2)->X, 24);
    EXPECT_FLOAT_EQ(painter.GetHandle(2)->Y, 16);
}

TEST_F(ShapeGeometryTest, EdgeDragsKeepTheAspectAndCentreTheOtherAxis)
{
    TdtpShape* shape = Add(page, 50, 50, 20, 10, 0);
    shape->SetPreserveAspect(true);
    // With preserve aspect on, the ratio is taken from the current 20 x 10 size.
    ASSERT_FLOAT_EQ(shape->AspectRatio(), 2);
    TdtpAffineTransform transform;
    // Width 30 forces height 15, and the extra 5 is split between top and bottom: 50 - 2.5 = 47.5.
    shape->TrackHandleDrag({10, 0}, false, transform, 7);
    EXPECT_NEAR(shape->DragWidth(), 30, 1e-4);
    EXPECT_NEAR(shape->DragHeight(), 15, 1e-4);
    EXPECT_NEAR(shape->DragTop(), 47.5, 1e-4);
    EXPECT_NEAR(shape->DragLeft(), 50, 1e-4);

    // The second drag starts again from the committed 20 x 10 box, not from the first tracked
    // size: the top edge raised 4 gives height 14, width 28, left 50 - 4 = 46 and top 46.
    shape->TrackHandleDrag({0, -4}, false, transform, 9);
    EXPECT_NEAR(shape->DragHeight(), 14, 1e-4);
    EXPECT_NEAR(shape->DragWidth(), 28, 1e-4);
    EXPECT_NEAR(shape->DragLeft(), 46, 1e-4);
    EXPECT_NEAR(shape->DragTop(), 46, 1e-4);
}

TEST_F(ShapeGeometryTest, RotationDragsSnapToTheStepAngle)
{
    // Each 23-degree drag snaps to the nearest multiple of the step when one is set: 30 for a step
    // of 15 (23/15 rounds to 2) and 21 for a step of 7. Toggling snap with a step of 15 gives the
    // free 23 degrees; toggling it with no step gives 25.
    const struct {
        float stepAngle;
        bool toggleSnap;
        float expected;
    } cases[] = {{15, false, 30}, {15, true, 23}, {0, true, 25}, {0, false, 23}, {7, false, 21}};
    for (const auto& c : cases) {
        document.SetStepAngle(c.stepAngle);
        TdtpShape* shape = Add(page, 50, 50, 20, 10, 0);
        // Handle positions must exist before handle 4 can be read and chosen as the dragged one.
        shape->UpdateHandles();
        // The plain painter's rotation handle sits right of the box at mid-height.
        const TdtpHandle& handle = *shape->HandlePainter()->GetHandle(4);
        ASSERT_EQ(handle.Kind, kHitRotate);
        shape->SetDragHandle(4);
        // Carry the handle 23 degrees counter-clockwise (upwards on the screen) around the box centre.
        const double r = handle.X - 10, a = 23 * kPi / 180;
        const TFloatPoint delta{static_cast<float>(10 + r * std::cos(a) - handle.X),
                                static_cast<float>(5 - r * std::sin(a) - handle.Y)};
        TdtpAffineTransform transform;
        shape->TrackHandleDrag(delta, c.toggleSnap, transform, kHitRotate);
        EXPECT_NEAR(shape->DragAngle(), c.expected, 1e-3) << c.stepAngle << " " << c.toggleSnap;

        // The centre is captured before ApplyDrag, because the rotation must pivot about it rather
        // than the top-left corner.
        const TFloatPoint centre = shape->ShapeToDoc({10, 5});
        shape->ApplyDrag();
        EXPECT_NEAR(shape->DocAngle(), c.expected, 1e-3);
        ExpectNear(shape->ShapeToDoc({10, 5}), centre, 1e-3, "centre stays");
    }
}

TEST_F(ShapeGeometryTest, SinglePointDragMovesOnlyTheDraggedHandle)
{
    TdtpShape* shape = Add(page, 50, 50, 20, 10, 90);
    shape->UpdateHandles();
    // Handle 1 is the corner at local (0, 10).
    shape->SetDragHandle(1);
    TdtpAffineTransform transform;
    shape->TrackHandleDrag({2, -3}, false, transform, kHitSinglePoint);
    const TdtpHandlePainter& painter = *shape->HandlePainter();
    // Up 3 on the screen is +3 along the turned x axis, right 2 is +2 along y.
    EXPECT_NEAR(painter.GetHandle(1)->DragX, 3, 1e-4);
    EXPECT_NEAR(painter.GetHandle(1)->DragY, 12, 1e-4);
    for (int i : {0, 2, 3}) {
        EXPECT_FLOAT_EQ(painter.GetHandle(i)->DragX, painter.GetHandle(i)->X);
        EXPECT_FLOAT_EQ(painter.GetHandle(i)->DragY, painter.GetHandle(i)->Y);
    }
}

// Records the kind it receives and replaces the drag with a shift of the local x delta and a
// doubled width, so a test can see when the hook handled a kind.
class TAdjustingShape : public TdtpShape {
public:
    void AdjustHandleDrag(float& tx, float& ty, float& sx, float& sy, float& angleDelta,
                          TFloatPoint& localDelta, int kind) override
    {
        LastKind = kind;
        tx = localDelta.X;
        sx = 2;
    }
    int LastKind = 0;
};

// Kind 12 reaches AdjustHandleDrag; the hook's values give left 10 + 3 = 13 and width 4 x 2 = 8.
TEST_F(ShapeGeometryTest, UnknownKindsGoThroughTheHook)
{
    auto owned = std::make_unique<TAdjustingShape>();
    TAdjustingShape* shape = owned.get();
    page.AddShape(std::move(owned));
    shape->SetDocBounds(10, 10, 4, 4);
    TdtpAffineTransform transform;
    shape->TrackHandleDrag({3, 0}, false, transform, 12);
    EXPECT_EQ(shape->LastKind, 12);
    EXPECT_FLOAT_EQ(shape->DragLeft(), 13);
    EXPECT_FLOAT_EQ(shape->DragWidth(), 8);
}

// Both a point-sized and a zero-height shape go through every kind from 0 to 12; each transform
// entry and each tracked value must be finite.
TEST_F(ShapeGeometryTest, ZeroSizeShapesNeverDivideByZero)
{
    for (const float w : {0.0f, 5.0f}) {
        TdtpShape* shape = Add(page, 20, 20, w, 0, 30);
        shape->SetPreserveAspect(true);  // no ratio can be taken from a zero height
        shape->UpdateHandles();
        for (int kind = 0; kind <= 12; ++kind) {
            // The rotate kind needs the rotation handle, index 4, as the dragged handle; every
            // other kind uses handle 0.
            shape->SetDragHandle(kind == kHitRotate ? 4 : 0);
            TdtpAffineTransform transform;
            shape->TrackHandleDrag({3, 4}, false, transform, kind);
            const TAffineMatrix& m = transform.Matrix();
            for (double v :
                 {m.A, m.B, m.C, m.D, m.E, m.F, double(shape->DragLeft()), double(shape->DragTop()),
                  double(shape->DragWidth()), double(shape->DragHeight()), double(shape->DragAngle())})
                EXPECT_TRUE(std::isfinite(v)) << "width " << w << " kind " << kind;
        }
        TdtpAffineTransform transform;
        // A corner drag on a degenerate box must give a positive size.
        shape->TrackHandleDrag({3, 4}, false, transform, 6);
        EXPECT_GT(shape->DragWidth(), 0);
        EXPECT_GT(shape->DragHeight(), 0);
        TdtpShape* found = nullptr;
        // A shape with no area is never hit and never meets a client rectangle, even one that
        // covers it.
        EXPECT_FALSE(shape->FindShapeAt({20, 20}, found));
        EXPECT_FALSE(shape->PtInShape({20, 20}));
        EXPECT_FALSE(shape->IntersectsClientRect({0, 0, 1000, 1000}));
    }
}

// ---- Hit testing against an outside reference -------------------------------------------------------------

// Its true outline is the strip from 40 % to 60 % of its height.
class TBandShape : public TdtpShape {
public:
    std::optional<TPolyRegion> CreateOutlineRegion() const override
    {
        const float w = DocWidth(), top = 0.4f * DocHeight(), bottom = 0.6f * DocHeight();
        TPolygonContour contour;
        for (const TFloatPoint p : {TFloatPoint{0, top}, {0, bottom}, {w, bottom}, {w, top}}) {
            const TFloatPoint s = ShapeToScreen(p);
            contour.push_back({static_cast<int>(std::nearbyint(s.X)), static_cast<int>(std::nearbyint(s.Y))});
        }
        return TPolyRegion({contour}, TPolyFillMode::pfAlternate);
    }
};

// Describes one box for both the C++ tree and the JSON job: placement in the parent frame, whether
// it is a TBandShape, its permissions and its nested children.
struct TBoxSpec {
    float left, top, angle, width, height;
    bool band = false, allowResize = true, allowRotate = true;
    std::vector<TBoxSpec> children = {};
};

// Writes the spec and, recursively, its children as one JSON object; the numbers are streamed with
// the default six significant digits, which holds every value used here.
std::string ToJson(const TBoxSpec& b)
{
    std::ostringstream out;
    out << "{\"left\": " << b.left << ", \"top\": " << b.top << ", \"angle\": " << b.angle
        << ", \"width\": " << b.width << ", \"height\": " << b.height
        << ", \"band\": " << (b.band ? "true" : "false")
        << ", \"allowResize\": " << (b.allowResize ? "true" : "false")
        << ", \"allowRotate\": " << (b.allowRotate ? "true" : "false") << ", \"children\": [";
    for (size_t i = 0; i < b.children.size(); ++i) out << (i ? ", " : "") << ToJson(b.children[i]);
    out << "]}";
    return out.str();
}

TEST_F(ShapeGeometryTest, HitTestsAgreeWithShapely)
{
    const float dpm = 2.3f, windowLeft = -3, windowTop = -4, pageLeft = 5, pageTop = 6;
    document.SetScreenDpm(dpm);
    document.SetWindowLeft(windowLeft);
    document.SetWindowTop(windowTop);
    page.SetOrigin(pageLeft, pageTop);

    // The tree mixes a straight root, a child turned 30 degrees, a group turned 200 degrees whose
    // children lack resize or rotate permission, a band shape and a zero-width shape.
    const TBoxSpec root{10,
                        8,
                        0,
                        70,
                        60,
                        false,
                        true,
                        true,
                        {
                            {4, 30, 30, 20, 12},
                            {40,
                             40,
                             200,
                             30,
                             20,
                             false,
                             true,
                             true,
                             {{2, 3, 15, 12, 6, false, false, true}, {-10, 8, 0, 15, 10, true, true, false}}},
                            {55, 10, 60, 14, 9, true},
                            {30, 5, 0, 0, 10},
                        }};
    // Build the same tree; depth-first order, root first, as the reference numbers it.
    std::vector<TdtpShape*> shapes;
    // A std::function lets the lambda call itself. The pre-order push gives the same index
    // numbering as the JSON nesting, with the root at index 0.
    const std::function<void(TdtpShape&, const TBoxSpec&)> build = [&](TdtpShape& parent, const TBoxSpec& b) {
        std::unique_ptr<TdtpShape> owned =
            b.band ? std::unique_ptr<TdtpShape>(new TBandShape) : std::make_unique<TdtpShape>();
        TdtpShape* shape = owned.get();
        parent.AddShape(std::move(owned));
        shape->SetDocBoundsAngle(b.left, b.top, b.width, b.height, b.angle);
        shape->SetAllowResize(b.allowResize);
        shape->SetAllowRotate(b.allowRotate);
        shapes.push_back(shape);
        for (const TBoxSpec& c : b.children) build(*shape, c);
    };
    build(page, root);

    std::vector<TPoint> points;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pixel(30, 250);
    // Random client pixels over the area the tree covers at this scale and offset.
    for (int i = 0; i < 700; ++i) points.push_back({pixel(random), pixel(random)});
    // Points around every handle and corner, where the handle rectangles and drag lines decide.
    for (TdtpShape* shape : shapes) {
        for (const TFloatPoint corner : shape->GetCorners()) {
            const TFloatPoint c = shape->ShapeToScreen(corner);
            // A 6 x 6 grid at odd offsets around each corner.
            for (int dy = -5; dy <= 5; dy += 2)
                for (int dx = -5; dx <= 5; dx += 2)
                    points.push_back({static_cast<int>(c.X) + dx, static_cast<int>(c.Y) + dy});
        }
        // Mid-height, 3 % past the right edge, is where the plain painter's rotation handle lies,
        // so a 9 x 9 block of points covers it.
        const TFloatPoint r = shape->ShapeToScreen({1.03f * shape->DocWidth(), shape->DocHeight() / 2});
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                points.push_back({static_cast<int>(r.X) + dx, static_cast<int>(r.Y) + dy});
    }

    std::ostringstream job;
    job << "{\"dpm\": " << dpm << ", \"window\": [" << windowLeft << ", " << windowTop << "], \"chain\": [["
        << pageLeft << ", " << pageTop << ", 0]], \"root\": " << ToJson(root) << ", \"points\": [";
    for (size_t i = 0; i < points.size(); ++i)
        job << (i ? ", " : "") << "[" << points[i].X << ", " << points[i].Y << "]";
    job << "]}";
    // The job carries the scale, window, page origin, tree and points, and each output line has
    // one field for the found shape followed by three groups of n results.
    const auto output = peers::Run("shape_hits.py", job.str());
    if (!output) GTEST_SKIP() << "python3-shapely is missing";

    // Selection is set only for the comparison, since HitTestHandles reports nothing for an
    // unselected shape.
    for (TdtpShape* shape : shapes) shape->SetSelected(true);
    const size_t n = shapes.size();
    std::istringstream lines(*output);
    int compared = 0, mismatches = 0;
    for (const TPoint p : points) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string s; fields >> s;) f.push_back(s);
        ASSERT_EQ(f.size(), 1 + 3 * n) << line;
        const auto check = [&](const std::string& expected, int got, const std::string& what) {
            // A "?" field means the script gave no answer there, so it counts neither as compared
            // nor as a mismatch.
            if (expected == "?") return;
            ++compared;
            // Only the first 10 mismatches are reported, to keep the log readable.
            if (expected != std::to_string(got) && ++mismatches <= 10)
                ADD_FAILURE() << what << " at (" << p.X << ", " << p.Y << "): expected " << expected
                              << ", got " << got;
        };
        TdtpShape* found = nullptr;
        // FindShapeAt may set `found` even when it returns false, so the index is taken only on a
        // hit and otherwise stays -1.
        const bool hit = shapes[0]->FindShapeAt(p, found);
        int foundIndex = -1;
        for (size_t i = 0; i < n; ++i)
            if (hit && shapes[i] == found) foundIndex = static_cast<int>(i);
        check(f[0], foundIndex, "FindShapeAt");
        for (size_t i = 0; i < n; ++i) {
            const std::string which = " of shape " + std::to_string(i);
            check(f[1 + i], shapes[i]->CreateBoxRegion().Contains(p), "box" + which);
            check(f[1 + n + i], shapes[i]->PtInShape(p), "PtInShape" + which);
            check(f[1 + 2 * n + i], shapes[i]->HitTestHandles(p), "HitTestHandles" + which);
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << compared;
    // More than two results per point and shape must have been compared, so a script answering "?"
    // almost everywhere cannot pass.
    EXPECT_GT(compared, static_cast<int>(points.size() * n * 2));
}

TEST_F(ShapeGeometryTest, HandlesNeedSelectionAndPermissions)
{
    document.SetScreenDpm(1);
    TdtpShape* shape = Add(page, 100, 100, 50, 40, 0);
    // At 1 pixel per mm the box spans 100..150 by 100..140; (155, 120) is right of it at
    // mid-height, where the rotation handle lies.
    const TPoint corner{100, 100}, rotation{155, 120}, leftEdge{101, 120};
    // Before selection no handle answers, whatever the permissions.
    EXPECT_EQ(shape->HitTestHandles(corner), kHitNone);
    shape->SetSelected(true);
    const struct {
        bool allowResize, allowRotate;
        int corner, rotation, leftEdge;
    } cases[] = {
        {true, true, 2, 10, 3}, {false, true, 0, 10, 0}, {true, false, 2, 0, 3}, {false, false, 0, 0, 0}};
    for (const auto& c : cases) {
        shape->SetAllowResize(c.allowResize);
        shape->SetAllowRotate(c.allowRotate);
        EXPECT_EQ(shape->HitTestHandles(corner), c.corner);
        // A corner hit also makes handle 0 the drag handle; a miss leaves -1.
        EXPECT_EQ(shape->DragHandle(), c.corner ? 0 : -1);
        EXPECT_EQ(shape->HitTestHandles(rotation), c.rotation);
        EXPECT_EQ(shape->HitTestHandles(leftEdge), c.leftEdge);
    }
}

TEST_F(ShapeGeometryTest, GroupHitOnlyThroughItsChildren)
{
    document.SetScreenDpm(1);
    TdtpShape* group = Add(page, 0, 0, 100, 100, 0);
    TdtpShape* child = Add(*group, 10, 10, 20, 20, 0);
    TdtpShape* found = nullptr;
    // A point inside the child finds the child.
    EXPECT_TRUE(group->FindShapeAt({15, 15}, found));
    EXPECT_EQ(found, child);
    // Inside the group but outside every child the call fails, yet `found` is the group.
    EXPECT_FALSE(group->FindShapeAt({80, 80}, found));
    EXPECT_EQ(found, group);
    // Outside the group, `found` is reset to null.
    EXPECT_FALSE(group->FindShapeAt({150, 80}, found));
    EXPECT_EQ(found, nullptr);
}

}  // namespace
