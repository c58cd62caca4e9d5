// The screen colour picker's bars in the real window, over a fake screen: the menu item, the controls, a
// pick ended by a right press, the magnifier's blocks and the timers that stop when nothing is seen.

#include <gtest/gtest.h>

#include <QAction>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "editor/commands/ColorPicker.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/SettingsStore.h"

namespace {

// The sampled pixels, all different, each channel a multiple of its own step.
uint32_t Pixel(uint32_t i)
{
    return (0x10 * (i + 1)) << 16 | (0x08 * (i + 1)) << 8 | 0x05 * (i + 1);
}

}  // namespace

class ColorPickerPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
        // Nine pixels around (1, 1), all different; the rest of the screen black.
        TFakeScreen& screen = Services.FScreen;
        screen.Width = screen.Height = 3;
        for (uint32_t i = 0; i < 9; ++i) screen.Pixels.push_back(Pixel(i));
        screen.Cursor = {1, 1};
        Window = NewMainWindow(Services);
        Window->show();
    }
    void TearDown() override { Window.reset(); }

    QWidget* Widget(std::string_view name) { return Find<QWidget>(*Window, name); }
    void ShowPickerBar()
    {
        Window->SetValue(frames::AdvToolBarPager, 1);
        Find<QAction>(*Window, frames::ColorPicker1)->trigger();
    }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

TEST_F(ColorPickerPanel, TheMenuItemShowsThePickerBarAloneWithItsControls)
{
    ShowPickerBar();
    EXPECT_TRUE(Window->FrameVisible(frames::AdvToolBarCPicker));
    // The width the bar takes where its row has room; a narrow window shrinks or collapses it.
    EXPECT_EQ(Widget(frames::AdvToolBarCPicker)->sizeHint().width(), 205);
    for (std::string_view bar :
         {frames::AdvToolBarSolid, frames::AdvToolBarSolid2, frames::AdvToolBarHSlight,
          frames::AdvToolBarPiture, frames::AdvToolBarGradient, frames::AdvToolBarBrightness})
        EXPECT_FALSE(Window->FrameVisible(bar)) << bar;

    struct TSize {
        std::string_view Name;
        int Width, Height;
    };
    for (const TSize& s : {TSize{ctl::MagPnl, 49, 49}, TSize{ctl::MagBox, 47, 47},
                           TSize{ctl::magPnl1, 52, 25}, TSize{ctl::magBox1, 50, 23}})
        EXPECT_EQ(Widget(s.Name)->size(), QSize(s.Width, s.Height)) << s.Name;
    EXPECT_EQ(Widget(ctl::MagBox)->toolTip(), "Magnified image of pixels under the cursor ");
    EXPECT_TRUE(Widget(ctl::MagBox)->isVisible());
    for (std::string_view hidden : {ctl::cpbPicker, ctl::TrackR, ctl::TrackG, ctl::TrackB})
        EXPECT_FALSE(Widget(hidden)->isVisible()) << hidden;
    EXPECT_EQ(Find<QSlider>(*Window, ctl::TrackB1)->maximum(), 255);
    EXPECT_EQ(Find<QToolButton>(*Window, ctl::bColorPicker)->text(), "Color Picker");
}

TEST_F(ColorPickerPanel, ARightPressEndsThePickAndTheMagnifierShowsTheSampleInBlocks)
{
    TSettingsStore().WriteString(ColorPickerKey, ColorPickerMethodValue, "1");
    Window->SetValue(frames::AdvToolBarPager, 2);
    QTest::mouseClick(Find<QToolButton>(*Window, ctl::btncolPicker), Qt::LeftButton);
    EXPECT_FALSE(Widget(ctl::bColorPicker)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(Find<QSlider>(*Window, ctl::TrackR1)->value() != 0, 2000);

    QTest::mousePress(Window.get(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Widget(ctl::bColorPicker)->isEnabled());
    EXPECT_FALSE(Window->State().ScreenPicker.Picking);
    // The mean of the nine is the middle one.
    EXPECT_EQ(Window->FDocument().CurrentPage()->PageColor(), RGB(0x50, 0x28, 0x19));

    // The sample, stretched to 48 x 48 without smoothing: blocks of 16 pixels, each a sampled pixel.
    const QImage magnified = Widget(ctl::magBox1)->grab().toImage();
    ASSERT_EQ(magnified.size(), QSize(50, 23));
    for (int x = 0; x < 3; ++x)
        for (int y : {0, 15}) {
            EXPECT_EQ(magnified.pixel(x * 16 + 3, y) & 0xFFFFFFu, Pixel(x)) << x << "," << y;
            EXPECT_EQ(magnified.pixel(x * 16 + 12, y) & 0xFFFFFFu, Pixel(x)) << x << "," << y;
        }
    EXPECT_EQ(magnified.pixel(10, 20) & 0xFFFFFFu, Pixel(3));
    EXPECT_EQ(magnified.pixel(49, 10) & 0xFFFFFFu, 0u) << "right of the 48 pixels the box stays black";
}

TEST_F(ColorPickerPanel, TheScreenIsReadWhileAPickRunsOrAPickerBarIsSeenAndNotOtherwise)
{
    TSettingsStore().WriteString(ColorPickerKey, ColorPickerMethodValue, "0");
    Window->SetValue(frames::AdvToolBarPager, 0);
    QTest::qWait(120);
    EXPECT_EQ(Services.FScreen.Samples, 0) << "before any pick";

    // Started from the Color Picker bar, ended with a left press while the Home page shows.
    ShowPickerBar();
    QTest::mouseClick(Find<QToolButton>(*Window, ctl::bColorPicker), Qt::LeftButton);
    Window->SetValue(frames::AdvToolBarPager, 0);
    QTRY_VERIFY_WITH_TIMEOUT(Services.FScreen.Samples >= 4, 2000);
    QTest::mousePress(Window.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(Window->State().ScreenPicker.Picking);
    QTest::qWait(60);
    const int afterPick = Services.FScreen.Samples;
    QTest::qWait(200);
    EXPECT_EQ(Services.FScreen.Samples, afterPick) << "nothing seen, nothing read";

    // The magnifier lives again once its bar shows, and keeps its last sample when it goes.
    Window->SetValue(frames::AdvToolBarPager, 1);
    QTRY_VERIFY_WITH_TIMEOUT(Services.FScreen.Samples > afterPick + 1, 2000);
    Window->SetValue(frames::AdvToolBarPager, 0);
    QTest::qWait(60);
    const int hidden = Services.FScreen.Samples;
    QTest::qWait(200);
    EXPECT_EQ(Services.FScreen.Samples, hidden);
    EXPECT_EQ(Window->State().ScreenPicker.SampleBitmap, std::vector<uint32_t>{Pixel(4)});
}
