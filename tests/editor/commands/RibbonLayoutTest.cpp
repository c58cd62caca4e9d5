// The ribbon's bars and the Advanced Tools containers laid out by the first selected shape, the pager's
// handler, the gallery and the ribbon's small handlers; on the fake frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SelectionCommandsFixture.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/RibbonLayout.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpExposedMetafile.h"
#include "engine/shapes/dtpFreehandShape.h"
#include "engine/shapes/dtpLineShape.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpProjectiveText.h"
#include "engine/shapes/dtpTextShape.h"

namespace {

using N = std::string_view;

// These are the seven colour bars, in the order ShownColorBars reports them.
constexpr N kColorBars[] = {frames::AdvToolBarSolid,    frames::AdvToolBarSolid2,
                            frames::AdvToolBarHSlight,  frames::AdvToolBarPiture,
                            frames::AdvToolBarGradient, frames::AdvToolBarBrightness,
                            frames::AdvToolBarCPicker};

// The fixture runs on SelectionCommandsFixture's fake frames. Only the frame states that the code
// sets are recorded.
class RibbonLayoutTest : public SelectionCommandsFixture {
protected:
    // The containers shown, numbered from 1 in stacking order.
    std::vector<int> ShownContainers() const
    {
        std::vector<int> shown;
        // A container's number is its index plus one, so the first container is 1.
        const auto containers = AdvancedToolsContainers();
        for (size_t i = 0; i < containers.size(); ++i)
            if (Frames.State(containers[i]).Visible.value_or(false)) shown.push_back(static_cast<int>(i) + 1);
        return shown;
    }
    // The colour bars shown, with their widths.
    std::vector<std::pair<N, int>> ShownColorBars() const
    {
        std::vector<std::pair<N, int>> shown;
        for (N bar : kColorBars) {
            const TFrameState state = Frames.State(bar);
            // A width never set reads as -1, so a bar shown at no set width does not match any
            // expected width.
            if (state.Visible.value_or(false)) shown.emplace_back(bar, state.Width.value_or(-1));
        }
        return shown;
    }
    // An unset visibility reads as hidden here too.
    bool Visible(N name) const { return Frames.State(name).Visible.value_or(false); }
};

}  // namespace

TEST_F(RibbonLayoutTest, PolygonsShowTheirContainersAndTheOutlineColourBar)
{
    using V = std::vector<int>;
    // Every polygon shares containers 1 to 7 and the outline colour bar Solid2 at 605. It also
    // shows the right scroll box and keeps the object format tools hidden.
    const auto check = [this](const char* what, const V& expected) {
        SyncRibbonToSelection(Ctx);
        EXPECT_EQ(ShownContainers(), expected) << what;
        EXPECT_EQ(ShownColorBars(), (std::vector<std::pair<N, int>>{{frames::AdvToolBarSolid2, 605}}))
            << what;
        EXPECT_TRUE(Visible(frames::ScrollBoxRight)) << what;
        EXPECT_FALSE(Visible(frames::AdvFormatObject)) << what;
    };
    Document.ClearSelection();
    Add<TdtpStarShape>();
    check("star", {1, 2, 3, 4, 5, 6, 7, 8});
    Document.ClearSelection();
    Add<TdtpLineShape>();
    check("line", {1, 2, 3, 4, 5, 6, 7, 10});
    Document.ClearSelection();
    Add<TdtpRoundRectShape>();
    check("rounded rectangle", {1, 2, 3, 4, 5, 6, 7, 9});
    Document.ClearSelection();
    Add<TdtpFreehandShape>();
    check("freehand", {1, 2, 3, 4, 5, 6, 7});
    Document.ClearSelection();
    Add<TdtpRhombusShape>();
    check("rhombus", {1, 2, 3, 4, 5, 6, 7});
    // A polygon of no row keeps the layout of the shape before.
    Document.ClearSelection();
    // The star is laid out first, so the Sony shape's layout shows what it leaves in place.
    Add<TdtpStarShape>();
    SyncRibbonToSelection(Ctx);
    Document.ClearSelection();
    // The Sony shape has no row of its own, so the containers stay as the star set them, with 8
    // still shown.
    Add<TdtpSonyShape>();
    check("sony after star", {1, 2, 3, 4, 5, 6, 7, 8});
}

TEST_F(RibbonLayoutTest, TextKindsShowTheTextContainersAndTheCircleSliderWhereItActs)
{
    struct TCase {
        const char* Name;
        std::vector<int> Containers;
        // CircleEnabled is compared as an optional, so nullopt would mean the code never set it.
        // Each case here expects it set.
        std::optional<bool> CircleEnabled;
    };
    const auto run = [this](const TCase& c) {
        SyncRibbonToSelection(Ctx);
        EXPECT_EQ(ShownContainers(), c.Containers) << c.Name;
        // Only the curved text enables the circle angle slider. The other kinds set it disabled.
        EXPECT_EQ(Frames.State(ctl::XTBCircleAngle).Enabled, c.CircleEnabled) << c.Name;
        EXPECT_EQ(ShownColorBars(), (std::vector<std::pair<N, int>>{{frames::AdvToolBarSolid, 430}}))
            << c.Name;
        EXPECT_FALSE(Visible(frames::AdvFormatShape)) << c.Name;
    };
    Document.ClearSelection();
    Add<TdtpWavyText>();
    // Wavy text is the one kind that also shows container 15.
    run({"wavy", {3, 4, 5, 12, 13, 14, 15, 16}, false});
    Document.ClearSelection();
    Add<TdtpCurvedText>();
    run({"curved", {3, 4, 5, 12, 13, 14, 16}, true});
    Document.ClearSelection();
    Add<TdtpOutLineText>();
    run({"outline", {3, 4, 5, 12, 13, 14, 16}, false});
    Document.ClearSelection();
    Add<TdtpMemoShape>();
    // Memo and plain text drop containers 14 and 16, and the memo also shows the word-wrap box.
    run({"memo", {3, 4, 5, 12, 13}, false});
    EXPECT_TRUE(Visible(ctl::CbWordWrap));
    Document.ClearSelection();
    Add<TdtpTextShape>();
    run({"text", {3, 4, 5, 12, 13}, false});
    // Plain text hides the circle angle slider, Label36 and the text format tools.
    EXPECT_FALSE(Visible(ctl::XTBCircleAngle));
    EXPECT_FALSE(Visible(ctl::Label36));
    EXPECT_FALSE(Visible(frames::AdvFormatText));
}

TEST_F(RibbonLayoutTest, PicturesShowTheHSLBarAndObjectTools)
{
    const auto check = [this](const char* what) {
        SyncRibbonToSelection(Ctx);
        // Bitmaps, metafiles and groups share containers 1 to 5 and 11, the HSL bar at 490, and
        // the object format tools at 445.
        EXPECT_EQ(ShownContainers(), (std::vector<int>{1, 2, 3, 4, 5, 11})) << what;
        EXPECT_EQ(ShownColorBars(), (std::vector<std::pair<N, int>>{{frames::AdvToolBarHSlight, 490}}))
            << what;
        EXPECT_EQ(Frames.State(frames::AdvFormatObject).Width, 445) << what;
        EXPECT_TRUE(Visible(frames::AdvFormatObject)) << what;
        EXPECT_FALSE(Visible(frames::AdvFormatShape)) << what;
    };
    Document.ClearSelection();
    Add<TdtpBitmapShape>();
    check("bitmap");
    Document.ClearSelection();
    Add<TdtpExposedMetafile>();
    check("metafile");
    Document.ClearSelection();
    Add<TdtpGroupShape>();
    check("group");
}

TEST_F(RibbonLayoutTest, NothingSelectedHidesTheScrollBoxAndLeavesTheMonoBar)
{
    // The first sync lays out the star. The second, with nothing selected, has to undo that
    // layout.
    Add<TdtpStarShape>();
    SyncRibbonToSelection(Ctx);
    Document.ClearSelection();
    SyncRibbonToSelection(Ctx);
    EXPECT_FALSE(Visible(frames::ScrollBoxRight));
    EXPECT_EQ(ShownColorBars(), (std::vector<std::pair<N, int>>{{frames::AdvToolBarSolid, 430}}));
    EXPECT_TRUE(Visible(frames::AdvToolBarShadowTool));
    // The XiTrackBar1 value goes back to 1 with no selection.
    EXPECT_EQ(Frames.State(ctl::XiTrackBar1).Value, QVariant(1));
    for (N bar : {frames::AdvFormatShape, frames::AdvFormatObject, frames::AdvFormatText})
        EXPECT_FALSE(Visible(bar)) << bar;
}

// Every page has tools for a selected shape: the person stays on the page they chose, and no handler of a
// change of page runs.
TEST_F(RibbonLayoutTest, ASelectionLeavesThePagerOnAPageWithToolsForIt)
{
    // The star gives each of pages 0, 1 and 2 tools to show.
    Add<TdtpStarShape>();
    for (int page : {0, 1, 2}) {
        Frames.SetValue(frames::AdvToolBarPager, page);
        // The emboss bar is shown beforehand as a marker. The page-change handler hides it, as the
        // next test shows, so it staying visible means the handler did not run.
        Frames.ShowFrame(frames::AdvToolBarEmbossTool, true);
        SyncRibbonToSelection(Ctx);
        EXPECT_EQ(Frames.Value(frames::AdvToolBarPager), QVariant(page));
        EXPECT_TRUE(Visible(frames::AdvToolBarEmbossTool)) << page;
        // The gallery's items stay unset, a second sign that the page-change handler never ran.
        EXPECT_FALSE(Frames.State(frames::LvShapesList).Items.has_value()) << page;
    }
}

// A pager that shows no page turns to Home for a selection, and its handler runs once.
TEST_F(RibbonLayoutTest, APagerShowingNoPageTurnsToHomeAndItsHandlerRunsOnce)
{
    Add<TdtpStarShape>();
    // A value of -1 leaves the pager on no page.
    Frames.SetValue(frames::AdvToolBarPager, -1);
    Frames.ShowFrame(frames::AdvToolBarEmbossTool, true);
    // The wait cursor depth starts at 0, so a nonzero depth after the sync would mean the
    // handler's wait cursor was left unbalanced.
    Services.WaitCursorDepth = 0;
    SyncRibbonToSelection(Ctx);
    EXPECT_EQ(Frames.Value(frames::AdvToolBarPager), QVariant(0));
    EXPECT_FALSE(Visible(frames::AdvToolBarEmbossTool));
    // The handler has run: it hid the emboss bar and filled the gallery.
    EXPECT_TRUE(Frames.State(frames::LvShapesList).Items.has_value());
    EXPECT_EQ(Services.WaitCursorDepth, 0);
}

TEST_F(RibbonLayoutTest, TheGalleryGetsItsCaptionsAndTheEffectBarsReset)
{
    // The reset fills the gallery with its ten captions in order, sets the shadow tool's width,
    // and hides the effect bars and panels listed below.
    ResetRibbonState(Ctx);
    const std::vector<std::string> captions = {"Rectangle", "Rounded", "Line",      "Ellipse", "Triangle",
                                               "Pentagon",  "Star",    "Trapezoid", "Rhombus", "Custom"};
    EXPECT_EQ(Frames.State(frames::LvShapesList).Items, captions);
    // The shadow tool width is 885 after the reset.
    EXPECT_EQ(Frames.State(frames::AdvToolBarShadowTool).Width, 885);
    for (N hidden : {frames::AdvToolBarEmbossTool, frames::AdvToolBarBlurTools, frames::AdvToolBarFrameTool,
                     frames::AdvToolBarMaskTools, frames::AdvToolBarSepiaTool, frames::AdvPageControl1,
                     frames::ListViewText, frames::ConceptInfoPanel})
        EXPECT_FALSE(Visible(hidden)) << hidden;
}

TEST_F(RibbonLayoutTest, ColourMenuShowsOneBarAndSolidFollowsTheShape)
{
    Add<TdtpStarShape>();
    // Each colour menu item shows its own bar alone, at its own width. For a star, Solid means the
    // outline bar Solid2.
    ColorMenuSolidClick(Ctx);
    EXPECT_EQ(ShownColorBars(), (std::vector<std::pair<N, int>>{{frames::AdvToolBarSolid2, 605}}));
    ColorMenuGradientClick(Ctx);
    EXPECT_EQ(ShownColorBars(), (std::vector<std::pair<N, int>>{{frames::AdvToolBarGradient, 880}}));
    ColorMenuPictureClick(Ctx);
    EXPECT_EQ(ShownColorBars(), (std::vector<std::pair<N, int>>{{frames::AdvToolBarPiture, 650}}));
    ColorMenuBrightnessClick(Ctx);
    EXPECT_EQ(ShownColorBars(), (std::vector<std::pair<N, int>>{{frames::AdvToolBarBrightness, 455}}));
    ColorMenuHSLClick(Ctx);
    EXPECT_EQ(ShownColorBars(), (std::vector<std::pair<N, int>>{{frames::AdvToolBarHSlight, 490}}));
    Document.ClearSelection();
    Add<TdtpTextShape>();
    // For text, the same Solid item shows Solid at 430 instead of Solid2.
    ColorMenuSolidClick(Ctx);
    EXPECT_EQ(ShownColorBars(), (std::vector<std::pair<N, int>>{{frames::AdvToolBarSolid, 430}}));
}

TEST_F(RibbonLayoutTest, TextOptionTogglesTheStyleList)
{
    // The first click shows the style list filled with six entries, and a second click hides it
    // again.
    AdvToolBarTextOptionClick(Ctx);
    EXPECT_TRUE(Visible(frames::ListViewText));
    EXPECT_EQ(Frames.State(frames::ListViewText).Items,
              (std::vector<std::string>{"shape1", "shape2", "shape3", "shape4", "shape5", "shape6"}));
    AdvToolBarTextOptionClick(Ctx);
    EXPECT_FALSE(Visible(frames::ListViewText));

    // The shape option shows the right scroll box and dockPanelRight3. The layers option then
    // shows DockPanelRight1.
    AdvFormatShapeOptionClick(Ctx);
    EXPECT_TRUE(Visible(frames::ScrollBoxRight));
    EXPECT_TRUE(Visible(frames::dockPanelRight3));
    AdvToolBarLayersOptionClick(Ctx);
    EXPECT_TRUE(Visible(frames::DockPanelRight1));
}
