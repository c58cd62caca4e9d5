// The canvas bar's boxes in the real window: a click runs the box's routine, and the two boxes exclude each
// other.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/ViewCommands.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"

TEST(CanvasPanel, ClickingTheBoxesSwitchesTheCanvasBetweenTransparentAndGrid)
{
    TTestHome home;
    TestApplication();
    InitializeUnits();
    TFakeServices services;
    TfrmMain window(services, {});
    window.SetValue(frames::AdvToolBarPager, 2);
    window.show();
    auto* transparent = Find<QCheckBox>(window, ctl::ChkTransparent);
    auto* grid = Find<QCheckBox>(window, ctl::chkShwGrid);
    ASSERT_TRUE(transparent && grid);

    QTest::mouseClick(transparent, Qt::LeftButton);
    EXPECT_TRUE(window.State().TransparentCanvas);
    EXPECT_EQ(window.FDocument().HelperMethod(), hmPattern);

    QTest::mouseClick(grid, Qt::LeftButton);
    EXPECT_TRUE(grid->isChecked());
    EXPECT_FALSE(transparent->isChecked());
    EXPECT_FALSE(window.State().TransparentCanvas);
    EXPECT_EQ(window.FDocument().HelperMethod(), hmGrid);

    // Set from code, a box runs nothing.
    window.SetChecked(ctl::ChkTransparent, true);
    EXPECT_FALSE(window.State().TransparentCanvas);
}
