// The layers routines over the fake window: what the head's buttons show, what the grid is handed, and the
// row-to-shape rule, without a display.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "SelectionCommandsFixture.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/LayerNames.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Bitmap32.h"

namespace {

using LayerCommandsTest = SelectionCommandsFixture;

struct TPageCase {
    const char* Name;
    std::function<void(TdtpDocument&)> Shapes;
    bool AnyVisible;
    bool AnyUnlocked;
    bool AllSelected;
};

}  // namespace

// One page setup and the head's three expected answers for it; Shapes fills a document that the
// loop has already emptied.
TEST_F(LayerCommandsTest, TheHeadShowsWhetherAnyShapeIsVisibleOrUnlockedAndWhetherAllAreSelected)
{
    // Returns a filler that adds count rectangles, so later cases can run it first and then edit
    // the shapes it made.
    const auto shapes = [](int count) {
        return [count](TdtpDocument& d) {
            for (int i = 0; i < count; ++i) d.AddShape(std::make_unique<TdtpRectangleShape>());
        };
    };
    // SetAllowSelect(false) is what the head counts as locked: "all hidden, all locked" expects
    // AnyUnlocked false. "one hidden" shows that one visible shape still makes AnyVisible true.
    // The empty page answers false to all three.
    const TPageCase cases[] = {
        {"empty page", shapes(0), false, false, false},
        {"plain", shapes(2), true, true, false},
        {"one hidden",
         [&](TdtpDocument& d) {
             shapes(2)(d);
             d.GetShape(0)->SetVisible(false);
         },
         true, true, false},
        {"all hidden, all locked",
         [&](TdtpDocument& d) {
             shapes(2)(d);
             for (int i = 0; i < 2; ++i) {
                 d.GetShape(i)->SetVisible(false);
                 d.GetShape(i)->SetAllowSelect(false);
             }
         },
         false, false, false},
        {"all selected",
         [&](TdtpDocument& d) {
             shapes(3)(d);
             for (int i = 0; i < 3; ++i) d.GetShape(i)->SetSelected(true);
         },
         true, true, true},
    };
    // Each case starts from an emptied document by deleting index 0 until no shape is left.
    for (const TPageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        while (Document.ShapeCount() > 0) Document.DeleteShape(0);
        c.Shapes(Document);
        // The column name is matched regardless of case, so "VISIBLE" and "visible" must give the
        // same answer.
        EXPECT_EQ(anyShapeVisible(Ctx, "VISIBLE"), c.AnyVisible);
        EXPECT_EQ(anyShapeVisible(Ctx, "visible"), c.AnyVisible);
        // Asked with "LOCK", the same routine answers whether any shape is still selectable.
        EXPECT_EQ(anyShapeVisible(Ctx, "LOCK"), c.AnyUnlocked);
        EXPECT_EQ(allShapesSelected(Ctx), c.AllSelected);
    }
}

TEST_F(LayerCommandsTest, TheGridIsHandedTheRowsTopmostFirstAndARefreshChangesNothing)
{
    // The flag passed to Add comes back as the row's Selected column: top is added with true, and
    // its row shows Selected.
    auto* bottom = Add<TdtpRectangleShape>(false);
    auto* top = Add<TdtpEllipseShape>(true);
    bottom->SetName("Bottom");
    top->SetName("Top");
    // A shape that refuses selection shows Locked = true in its row.
    top->SetAllowSelect(false);
    // An alpha of 128 out of 255 reads as "50%", and the untouched top reads "100%".
    bottom->SetMasterAlpha(128);
    // Undo, the modified flag and the page XML are pinned here, so any side effect of the refresh
    // shows at the end.
    Document.ClearUndo();
    Document.SetModified(false);
    const std::string before = PageXml();

    refreshLayerGrid(Ctx);
    const std::vector<TLayerRow> rows = LayerRowsFromValue(Frames.State(ctl::grdlayerOptions).Value);
    ASSERT_EQ(rows.size(), 2u);
    // Row 0 is the last shape added, and Order counts from the bottom: with two shapes, row 0 has
    // Order 2 and row 1 has Order 1.
    EXPECT_EQ(rows[0], (TLayerRow{.Selected = true,
                                  .Visible = true,
                                  .Locked = true,
                                  .Name = "Top",
                                  .Opacity = "100%",
                                  .Order = 2}));
    EXPECT_EQ(rows[1], (TLayerRow{.Selected = false,
                                  .Visible = true,
                                  .Locked = false,
                                  .Name = "Bottom",
                                  .Opacity = "50%",
                                  .Order = 1}));
    // LayerRowShape undoes the reversal, mapping row 0 to the topmost shape; rows past either end
    // give nullptr.
    EXPECT_EQ(LayerRowShape(Document, 0), top);
    EXPECT_EQ(LayerRowShape(Document, 1), bottom);
    EXPECT_EQ(LayerRowShape(Document, 2), nullptr);
    EXPECT_EQ(LayerRowShape(Document, -1), nullptr);
    // The all-layers box is unchecked because Bottom is not selected; value_or(true) makes an
    // unset state fail as well.
    EXPECT_FALSE(Frames.State(ctl::chkAllLayer).Checked.value_or(true));
    EXPECT_EQ(PageXml(), before);
    EXPECT_EQ(Document.UndoCount(), 0);
    EXPECT_FALSE(Document.Modified());
}

TEST_F(LayerCommandsTest, ADoubleClickRenamesOnlyFromTheNameColumnAndOnlyANamedRow)
{
    auto* shape = Add<TdtpRectangleShape>(false);
    auto* unnamed = Add<TdtpRectangleShape>(false);
    shape->SetName("Old");
    Document.ClearUndo();
    Services.EditLayerAnswer = "New";

    // A double-click outside the name column still moves State.LayerRow but opens no editor.
    grdLayerOptionsDBClickCell(Ctx, 1, lcOpacity);
    EXPECT_EQ(State.LayerRow, 1);
    EXPECT_TRUE(Services.EditLayerRuns.empty());
    // Row 0 is the unnamed shape, because it was added last.
    grdLayerOptionsDBClickCell(Ctx, 0, lcName);
    EXPECT_TRUE(Services.EditLayerRuns.empty()) << "an unnamed row has nothing to edit";
    EXPECT_EQ(unnamed->GetName(), "");

    // The editor is handed the current name, and its answer is applied as one undo step that also
    // selects the shape; Undo brings "Old" back.
    grdLayerOptionsDBClickCell(Ctx, 1, lcName);
    ASSERT_EQ(Services.EditLayerRuns, std::vector<std::string>{"Old"});
    EXPECT_EQ(shape->GetName(), "New");
    EXPECT_TRUE(shape->Selected());
    EXPECT_EQ(Document.UndoCount(), 1);
    Document.Undo();
    EXPECT_EQ(shape->GetName(), "Old");
}

TEST_F(LayerCommandsTest, SelectAllSelectsEveryUnlockedShapeAndRecordsNothing)
{
    for (int i = 0; i < 3; ++i) Add<TdtpRectangleShape>(false);
    Document.GetShape(1)->SetAllowSelect(false);
    Document.ClearUndo();
    // Only shapes that allow selection are selected, so the locked shape 1 stays out. No undo step
    // is recorded, and passing false clears every selection.
    chkAllLayerMouseUp(Ctx, true);
    EXPECT_TRUE(Document.GetShape(0)->Selected());
    EXPECT_FALSE(Document.GetShape(1)->Selected());
    EXPECT_TRUE(Document.GetShape(2)->Selected());
    EXPECT_TRUE(State.SelectionSyncOn);
    EXPECT_EQ(Document.UndoCount(), 0);
    chkAllLayerMouseUp(Ctx, false);
    EXPECT_EQ(Document.SelectedCount(), 0);
}

TEST_F(LayerCommandsTest, ThePicturesAreFourDifferentSixteenPixelSquares)
{
    const auto icons = MakeLayerIcons();
    for (size_t i = 0; i < icons.size(); ++i) {
        ASSERT_NE(icons[i], nullptr);
        EXPECT_EQ(icons[i]->Width(), 16);
        EXPECT_EQ(icons[i]->Height(), 16);
        // Comparing each icon only with the earlier ones checks every pair once; equal sizes keep
        // std::equal within both pixel buffers.
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(
                std::equal(icons[i]->Pixels().begin(), icons[i]->Pixels().end(), icons[j]->Pixels().begin()))
                << i << " and " << j;
    }
}
