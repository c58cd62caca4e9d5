// The screen colour picker without a display: a fake screen of known pixels, the sampling method from the
// settings, and where the picked colour goes.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../../TestHome.h"
#include "SelectionCommandsFixture.h"
#include "editor/commands/ColorPicker.h"
#include "editor/commands/PanelSync.h"
#include "editor/frame/unitLib.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/SettingsStore.h"

namespace {

// A screen of 20 x 10: black left of x = 5, white from 5 to 9, and from 10 on a dark blue-grey
// (10, 20, 32) with one red pixel at (15, 5) and one of 0x123456 at (17, 2).
void PaintScreen(TFakeScreen& screen)
{
    screen.Width = 20;
    screen.Height = 10;
    screen.Pixels.assign(200, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 5; x < 20; ++x) screen.Pixels[size_t(y * 20 + x)] = x < 10 ? 0xFFFFFFu : 0x0A1420u;
    screen.Pixels[5 * 20 + 15] = 0xFF0000;
    screen.Pixels[2 * 20 + 17] = 0x123456;
}

uint32_t Rgb(TColor color)
{
    return ColorStateValue(color).toUInt();
}

}  // namespace

class ColorPickerTest : public SelectionCommandsFixture {
protected:
    void SetUp() override
    {
        SelectionCommandsFixture::SetUp();
        PaintScreen(Services.FScreen);
    }
    void SetMethod(const std::optional<std::string>& method)
    {
        if (method)
            TSettingsStore().WriteString(ColorPickerKey, ColorPickerMethodValue, *method);
        else
            TSettingsStore().DeleteValue(ColorPickerKey, ColorPickerMethodValue);
    }
    // A pick from the bar, with the pointer at (x, y) for one tick; the colour the tick found.
    uint32_t PickAt(int target, int x, int y)
    {
        target == kColorPickerBar ? bColorPickerClick(Ctx) : btncolPickerClick(Ctx);
        Services.FScreen.Cursor = {x, y};
        return PickTimerTick(Ctx, target);
    }
    uint32_t Sliders(int target)
    {
        const bool canvas = target == kCanvasToolBar;
        const auto byte = [&](std::string_view name) { return Frames.Value(name).toUInt(); };
        return byte(canvas ? ctl::TrackR1 : ctl::TrackR) << 16 |
               byte(canvas ? ctl::TrackG1 : ctl::TrackG) << 8 | byte(canvas ? ctl::TrackB1 : ctl::TrackB);
    }

    TTestHome Home;
};

TEST_F(ColorPickerTest, SamplesByTheMethodInTheSettings)
{
    struct TCase {
        std::optional<std::string> Method;
        int X, Y;
        uint32_t Color;
        int SampleSize;
    };
    const TCase cases[] = {
        {"0", 17, 2, 0x123456, 1},
        // Across the black and white edge: three of the nine pixels are white, 765 / 9 = 85.
        {"1", 4, 5, 0x555555, 3},
        // Ten of 25 white: 2550 / 25 = 102.
        {"2", 4, 5, 0x666666, 5},
        // Each channel on its own, the remainder dropped: (8 x 10 + 255) / 9, 160 / 9, 256 / 9.
        {"1", 15, 5, 0x25111C, 3},
        {"3", 7, 5, 0x000000, 0},
        // Only the low byte counts.
        {"257", 4, 5, 0x555555, 3},
        {"-255", 4, 5, 0x555555, 3},
        // At the screen's corner the pixels off it count black: (10, 20, 32) x 4 / 9.
        {"1", 19, 9, 0x04080E, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Method.value_or("(none)") + " at " + std::to_string(c.X) + "," + std::to_string(c.Y));
        SetMethod(c.Method);
        EXPECT_EQ(PickAt(kColorPickerBar, c.X, c.Y), c.Color);
        EXPECT_EQ(Sliders(kColorPickerBar), c.Color);
        EXPECT_EQ(State.ScreenPicker.SampleSize, c.SampleSize);
        EXPECT_EQ(State.ScreenPicker.SampleBitmap.size(), size_t(c.SampleSize * c.SampleSize));
        EndPick(Ctx);
    }
}

TEST_F(ColorPickerTest, AMethodThatCannotBeReadBecomesZeroAndPicksSinglePixels)
{
    for (const std::optional<std::string>& method :
         {std::optional<std::string>(), std::optional<std::string>("x1")}) {
        SetMethod(method);
        EXPECT_EQ(PickAt(kColorPickerBar, 17, 2), 0x123456u);
        EXPECT_EQ(TSettingsStore().ReadString(ColorPickerKey, ColorPickerMethodValue), "0");
        EndPick(Ctx);
    }
    // A readable value is only read.
    SetMethod("2");
    PickAt(kColorPickerBar, 4, 5);
    EXPECT_EQ(TSettingsStore().ReadString(ColorPickerKey, ColorPickerMethodValue), "2");
}

TEST_F(ColorPickerTest, TheScreenIsReadOnlyOnceAPickOpenedItAndTheSlidersMoveOnlyWhilePicking)
{
    SetMethod("0");
    PickTimerTick(Ctx, kColorPickerBar);
    PickTimerTick(Ctx, kCanvasToolBar);
    EXPECT_EQ(Services.FScreen.Samples, 0);

    EXPECT_EQ(PickAt(kCanvasToolBar, 17, 2), 0x123456u);
    EXPECT_FALSE(Frames.CommandEnabled(ctl::bColorPicker));
    ASSERT_TRUE(EndPick(Ctx));
    EXPECT_TRUE(Frames.CommandEnabled(ctl::bColorPicker));
    EXPECT_FALSE(EndPick(Ctx)) << "a press with no pick running";

    // After the pick the magnifier keeps sampling, but the sliders keep the picked colour.
    Services.FScreen.Cursor = {7, 5};
    EXPECT_EQ(PickTimerTick(Ctx, kCanvasToolBar), 0xFFFFFFu);
    EXPECT_EQ(State.ScreenPicker.SampleBitmap, std::vector<uint32_t>{0xFFFFFFu});
    EXPECT_EQ(Sliders(kCanvasToolBar), 0x123456u);
}

TEST_F(ColorPickerTest, TheColorPickerBarFillsARectangleAndRecoloursAText)
{
    SetMethod("0");
    auto* rectangle = Add<TdtpRectangleShape>();
    PickAt(kColorPickerBar, 17, 2);
    ASSERT_TRUE(EndPick(Ctx));
    EXPECT_EQ(Rgb(rectangle->FillColor()), 0x123456u);
    EXPECT_EQ(Frames.Value(ctl::CpbshapesFillColor).toUInt(), 0x123456u);
    EXPECT_EQ(Frames.Value(ctl::cpbPicker).toUInt(), 0x123456u);

    rectangle->SetSelected(false);
    auto* text = Add<TdtpTextShape>();
    Frames.States.erase(std::string(ctl::CpbshapesFillColor));
    PickAt(kColorPickerBar, 15, 5);
    ASSERT_TRUE(EndPick(Ctx));
    EXPECT_EQ(Rgb(text->GetFontColor()), 0xFF0000u);
    EXPECT_EQ(Rgb(rectangle->FillColor()), 0x123456u);
    EXPECT_FALSE(Frames.Value(ctl::CpbshapesFillColor).isValid()) << "a text has no fill button to show";
}

TEST_F(ColorPickerTest, NothingSelectedChangesNothing)
{
    SetMethod("0");
    auto* rectangle = Add<TdtpRectangleShape>(false);
    const TColor before = rectangle->FillColor();
    PickAt(kColorPickerBar, 17, 2);
    ASSERT_TRUE(EndPick(Ctx));
    EXPECT_EQ(rectangle->FillColor(), before);
    EXPECT_EQ(Document.UndoCount(), 0);
    EXPECT_EQ(Document.CurrentPage()->PageColor(), MakeTColor(0xFFFFFF));
}

TEST_F(ColorPickerTest, TheCanvasToolBarColoursThePageAndLeavesTheSelectionAlone)
{
    SetMethod("1");
    auto* rectangle = Add<TdtpRectangleShape>();
    const TColor fill = rectangle->FillColor();
    // The other bar's sliders follow its own timer; only the starting bar's colour counts.
    PickAt(kCanvasToolBar, 4, 5);
    Services.FScreen.Cursor = {7, 5};
    PickTimerTick(Ctx, kColorPickerBar);
    ASSERT_TRUE(EndPick(Ctx));
    EXPECT_EQ(Rgb(Document.CurrentPage()->PageColor()), 0x555555u);
    EXPECT_EQ(Frames.Value(ctl::cpbPicker1).toUInt(), 0x555555u);
    EXPECT_EQ(rectangle->FillColor(), fill);
    EXPECT_TRUE(rectangle->Selected());
    EXPECT_FALSE(Frames.Value(ctl::cpbPicker).isValid());
}

TEST_F(ColorPickerTest, WhereOnlyTheDesktopPicksItsColourGoesWhereTheBarSendsIt)
{
    TFakeScreen& screen = Services.FScreen;
    screen.Readable = false;
    screen.DesktopPicks = true;
    screen.PickAnswer = 0xFF8000;
    btncolPickerClick(Ctx);
    EXPECT_EQ(Rgb(Document.CurrentPage()->PageColor()), 0xFF8000u);
    EXPECT_EQ(screen.Samples, 0);
    EXPECT_FALSE(State.ScreenPicker.Picking);

    // A cancel changes nothing.
    screen.PickAnswer.reset();
    auto* rectangle = Add<TdtpRectangleShape>();
    const TColor fill = rectangle->FillColor();
    bColorPickerClick(Ctx);
    EXPECT_EQ(screen.Picks, 2);
    EXPECT_EQ(rectangle->FillColor(), fill);
    EXPECT_EQ(Document.UndoCount(), 0);
}

TEST_F(ColorPickerTest, WithNeitherScreenNorPortalTheUserIsTold)
{
    Services.FScreen.Readable = false;
    Services.ExpectedPrompts.push_back({kNoScreenPickingMessage, mtInformation, mrOk});
    btncolPickerClick(Ctx);
    EXPECT_FALSE(State.ScreenPicker.Picking);
    EXPECT_EQ(Document.CurrentPage()->PageColor(), MakeTColor(0xFFFFFF));
}

TEST_F(ColorPickerTest, TheWorkSpaceColourIsTheViewsOwn)
{
    cpbWindowColorChange(Ctx, RGB(1, 2, 3));
    EXPECT_EQ(Document.Color(), RGB(1, 2, 3));
}
